#!/usr/bin/env python3
"""Hostile and crowded loads for benchmarks/rates/compare.sh, against a server
on 127.0.0.1. Each subcommand prints one line of figures. Not a test: the
figures depend on the machine.

  idle-heads PORT COUNT      COUNT connections hold half a request head; the
                             time of a normal request beside them, 5 times
  keep-alive PORT COUNT      COUNT connections each make a request and stay
                             open; normal requests meanwhile; then each makes
                             a second one
  header-stream PORT PID MB  one client sends header lines without end, up to
                             MB mebibytes; how far the server takes them, and
                             how its resident memory moves
"""
import os
import selectors
import socket
import statistics
import sys
import threading
import time

REQUEST = (b"GET /microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100 HTTP/1.1\r\n"
           b"Host: 127.0.0.1\r\n\r\n")
HALF_HEAD = (b"GET /microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100 HTTP/1.1\r\n"
             b"Host: 127.0.0.1\r\nUser-Agent: slow")


def read_reply(sock, timeout=10.0):
    """One reply framed by Content-Length; None when the connection ends first."""
    sock.settimeout(timeout)
    data = b""
    while True:
        end = data.find(b"\r\n\r\n")
        if end >= 0:
            head = data[:end].decode("latin-1")
            length = 0
            for line in head.split("\r\n")[1:]:
                name, _, value = line.partition(":")
                if name.strip().lower() == "content-length":
                    length = int(value)
            if len(data) >= end + 4 + length:
                return int(head.split(" ")[1]), data[end + 4:end + 4 + length]
        try:
            more = sock.recv(65536)
        except OSError:
            return None
        if not more:
            return None
        data += more


def probe(port):
    """Milliseconds for a normal request on a connection of its own."""
    start = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port)) as sock:
        sock.sendall(REQUEST)
        reply = read_reply(sock)
    took = (time.perf_counter() - start) * 1000
    # The rates served move with the shipped snapshots; any success will do.
    if reply is None or reply[0] != 200 or not reply[1].startswith(b'{"errNum":0,'):
        return None
    return took


def open_many(port, count):
    sockets = []
    for _ in range(count):
        sock = socket.create_connection(("127.0.0.1", port))
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        sockets.append(sock)
    return sockets


def idle_heads(port, count):
    held = open_many(port, count)
    for sock in held:
        sock.sendall(HALF_HEAD)
    time.sleep(0.5)
    times = [probe(port) for _ in range(5)]
    still_open = sum(1 for sock in held if alive(sock))
    for sock in held:
        sock.close()
    answered = [t for t in times if t is not None]
    print("%d half-sent heads held (%d still open after the probes); normal request: "
          "median %.2f ms of %s ms" % (count, still_open,
                                      statistics.median(answered) if answered else float("nan"),
                                      ", ".join("%.2f" % t if t is not None else "none"
                                                for t in times)))


def alive(sock):
    """Whether the peer has not closed the connection (without reading data)."""
    sock.setblocking(False)
    try:
        data = sock.recv(1, socket.MSG_PEEK)
        return bool(data)
    except BlockingIOError:
        return True
    except OSError:
        return False
    finally:
        sock.setblocking(True)


def request_on_all(held):
    """Sends a request on every connection and counts the 200 replies."""
    selector = selectors.DefaultSelector()
    buffers = {}
    for sock in held:
        sock.sendall(REQUEST)
        sock.setblocking(False)
        selector.register(sock, selectors.EVENT_READ)
        buffers[sock] = b""
    answered = 0
    deadline = time.monotonic() + 30
    while buffers and time.monotonic() < deadline:
        for key, _ in selector.select(timeout=1):
            sock = key.fileobj
            try:
                more = sock.recv(65536)
            except BlockingIOError:
                continue
            except OSError:
                more = b""
            buffers[sock] += more
            data = buffers[sock]
            end = data.find(b"\r\n\r\n")
            done = not more
            if end >= 0 and b"\r\nContent-Length: " in data[:end + 2]:
                length = int(data[:end].split(b"Content-Length: ")[1].split(b"\r\n")[0])
                if len(data) >= end + 4 + length:
                    answered += data.startswith(b"HTTP/1.1 200 ")
                    done = True
            if done:
                selector.unregister(sock)
                sock.setblocking(True)
                del buffers[sock]
    selector.close()
    return answered


def keep_alive(port, count):
    held = open_many(port, count)
    first = request_on_all(held)
    times = [probe(port) for _ in range(20)]
    answered = [t for t in times if t is not None]
    second = request_on_all(held)
    for sock in held:
        sock.close()
    print("%d keep-alive connections: %d answered, %d answered again on the same connections; "
          "%d of 20 normal requests meanwhile answered, median %.2f ms"
          % (count, first, second, len(answered),
             statistics.median(answered) if answered else float("nan")))


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def header_stream(port, pid, mebibytes):
    before = rss_kib(pid)
    peak = [before]
    running = [True]

    def watch():
        while running[0]:
            peak[0] = max(peak[0], rss_kib(pid))
            time.sleep(0.01)

    watcher = threading.Thread(target=watch)
    watcher.start()
    line = b"X-Filler: " + b"f" * 1000 + b"\r\n"
    block = line * 64
    limit = mebibytes * 1024 * 1024
    sent = 0
    start = time.perf_counter()
    sock = socket.create_connection(("127.0.0.1", port))
    sock.settimeout(5)
    try:
        sock.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n")
        while sent < limit:
            sock.sendall(block)
            sent += len(block)
    except OSError as error:
        stopped = type(error).__name__
    else:
        stopped = "nothing"
    took = time.perf_counter() - start
    reply = read_reply(sock, 5)
    sock.close()
    time.sleep(0.2)
    running[0] = False
    watcher.join()
    print("sent %.1f MiB of %d MiB before the server stopped taking them (%s, %.2f s); reply %s; "
          "resident memory %d kB before, peak %d kB, growth %d kB"
          % (sent / 1048576, mebibytes, stopped, took, reply[0] if reply else "none", before,
             peak[0], peak[0] - before))


def main():
    command = sys.argv[1]
    if command == "idle-heads":
        idle_heads(int(sys.argv[2]), int(sys.argv[3]))
    elif command == "keep-alive":
        keep_alive(int(sys.argv[2]), int(sys.argv[3]))
    elif command == "header-stream":
        header_stream(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
