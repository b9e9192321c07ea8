#!/usr/bin/env python3
"""Three instances of vantelle-rates behind nginx on loopback, one set of rates.

One instance fetches from a loopback copy of the ECB's daily file and saves
it in a shared data directory; two follow that directory. nginx runs the
repository's deploy/nginx/vantelle-rates.conf (only its ports changed) from
a prefix in this test's scratch folder. A load of default and dated
conversions runs through nginx the whole time, while the test kills a
follower with SIGKILL and starts it again, stops the fetcher with SIGTERM
(it must end with status 0) and starts it again, and puts a newer day on the
source.

Passes when every request through nginx got 200 with a well-formed answer,
no answer asked for 10 s or more after the fetcher took the newer day
carries the older one, and every instance's /healthz names the newer day
(the followers' with a "follows" line). Ends by itself well within a minute
and stops everything it started, also on failure.

    fleet_test.py PROGRAM NGINX_CONF FIXTURE
"""

import ctypes
import functools
import http.client
import http.server
import json
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
OLD_DAY = "2026-12-14"
NEW_DAY = "2026-12-15"
FIXTURE_DAY = "2026-05-28"
# Followers take a saved file up within this; older answers after it fail.
TAKE_UP = 10.0
# The load goes on this long after the fetcher took the newer day.
AFTER_TAKE_UP = 12.0
# The whole test is given up after this (CTest's bound is 60 s).
DEADLINE = 50.0
LOAD_CONNECTIONS = 4
MIN_REQUESTS = 2000
MAX_REQUESTS_PER_CONNECTION = 50000
MEMBERS = ["date", "time", "fromCurrency", "amount", "toCurrency", "currency", "convertedamount"]
# (from, to, amount, date or None): default and dated conversions mixed.
REQUESTS = [
    ("CNY", "USD", "100", None),
    ("USD", "JPY", "2.5", None),
    ("EUR", "GBP", "1", "2020-03-02"),
    ("CNY", "USD", "100", None),
    ("GBP", "CNY", "7", "2015-04-22"),
    ("JPY", "EUR", "1000", None),
]

started_at = time.monotonic()


def elapsed():
    return time.monotonic() - started_at


def say(text):
    print("[%5.1f s] %s" % (elapsed(), text), flush=True)


class Failure(Exception):
    pass


def wait_until(what, condition, timeout):
    end = min(time.monotonic() + timeout, started_at + DEADLINE)
    while time.monotonic() < end:
        if condition():
            return
        time.sleep(0.05)
    raise Failure("gave up waiting for " + what)


def end_with_parent():
    """In the child: ended by the kernel when this driver dies, however."""
    libc = ctypes.CDLL(None, use_errno=True)
    pr_set_pdeathsig = 1
    libc.prctl(pr_set_pdeathsig, signal.SIGKILL)


def http_get(port, target, timeout=5.0):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        connection.request("GET", target)
        reply = connection.getresponse()
        return reply.status, reply.read().decode("utf-8")
    finally:
        connection.close()


class Instance:
    """One vantelle-rates process, started again on the same port."""

    def __init__(self, name, program, arguments, scratch):
        self.name = name
        self.program = program
        self.arguments = arguments
        self.log_path = os.path.join(scratch, name + ".log")
        self.port = 0
        self.process = None

    def log_text(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def start(self):
        # A port just let go may for a moment be held by another socket.
        for _ in range(20):
            offset = os.path.getsize(self.log_path) if os.path.exists(self.log_path) else 0
            log = open(self.log_path, "ab")
            self.process = subprocess.Popen(
                [self.program, "--listen", "127.0.0.1:%d" % self.port, "--threads", "2"]
                + self.arguments,
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, preexec_fn=end_with_parent)
            log.close()
            port = self.wait_listening(offset)
            if port is not None:
                self.port = port
                say("%s listens on %d (pid %d)" % (self.name, port, self.process.pid))
                return
            self.process.wait()
            time.sleep(0.1)
        raise Failure(self.name + " did not start:\n" + self.log_text()[-2000:])

    def wait_listening(self, offset):
        marker = "listening on http://127.0.0.1:"
        end = time.monotonic() + 10
        while time.monotonic() < end:
            text = self.log_text()[offset:]
            at = text.find(marker)
            if at >= 0 and "/" in text[at + len(marker):]:
                return int(text[at + len(marker):].split("/", 1)[0])
            if self.process.poll() is not None:
                return None
            time.sleep(0.02)
        raise Failure(self.name + " said nothing of listening:\n" + self.log_text()[-2000:])

    def health(self):
        try:
            status, body = http_get(self.port, "/healthz", timeout=2.0)
        except OSError:
            return None
        return body if status == 200 else None

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


class Load:
    """Conversions through nginx from a few kept-alive connections."""

    def __init__(self, port):
        self.port = port
        self.stopping = threading.Event()
        self.lock = threading.Lock()
        # (sent at, received at, date asked or None, date answered)
        self.answers = []
        self.failures = []
        self.threads = [threading.Thread(target=self.run, args=(n,)) for n in range(LOAD_CONNECTIONS)]

    def start(self):
        for thread in self.threads:
            thread.start()

    def stop(self):
        self.stopping.set()
        for thread in self.threads:
            thread.join()

    def run(self, number):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        answers, failures = [], []
        sent = 0
        while not self.stopping.is_set() and sent < MAX_REQUESTS_PER_CONNECTION:
            source, target, amount, date = REQUESTS[(sent + number) % len(REQUESTS)]
            path = "/microservice/currency?fromCurrency=%s&toCurrency=%s&amount=%s" % (
                source, target, amount)
            if date is not None:
                path += "&date=" + date
            sent += 1
            asked = time.monotonic()
            try:
                connection.request("GET", path)
                reply = connection.getresponse()
                body = reply.read()
                kind = reply.getheader("Content-Type", "")
            except (OSError, http.client.HTTPException) as error:
                failures.append("%s: %r" % (path, error))
                connection.close()
                continue
            problem = check_answer(reply.status, kind, body, source, target, amount, date)
            if problem is not None:
                failures.append("%s: %s" % (path, problem))
                continue
            answers.append((asked, time.monotonic(), date, json.loads(body)["retData"]["date"]))
        connection.close()
        with self.lock:
            self.answers.extend(answers)
            self.failures.extend(failures)


def check_answer(status, kind, body, source, target, amount, date):
    if status != 200:
        return "status %d: %r" % (status, body[:200])
    if not kind.startswith("application/json"):
        return "Content-Type " + kind
    try:
        answer = json.loads(body)
    except ValueError:
        return "not JSON: %r" % body[:200]
    if answer.get("errNum") != 0 or answer.get("errMsg") != "success":
        return "an error: %r" % body[:200]
    data = answer.get("retData")
    if not isinstance(data, dict) or list(data)[:len(MEMBERS)] != MEMBERS:
        return "members out of order: %r" % body[:300]
    if (data["fromCurrency"], data["toCurrency"]) != (source, target):
        return "another pair: %r" % body[:300]
    if abs(data["amount"] - float(amount)) > 1e-9:
        return "another amount: %r" % body[:300]
    numbers = (data["currency"], data["convertedamount"])
    if not all(isinstance(n, (int, float)) and n > 0 for n in numbers):
        return "not a rate: %r" % body[:300]
    expected = (date,) if date is not None else (OLD_DAY, NEW_DAY)
    if data["date"] not in expected:
        return "the day %s, not %s" % (data["date"], " or ".join(expected))
    return None


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def replace_once(text, old, new):
    if text.count(old) != 1:
        raise Failure("the nginx configuration no longer holds %r once" % old)
    return text.replace(old, new)


def nginx_configuration(deployed, scratch, ports, listen_port):
    """The repository's file with the test's ports, in a prefix of the test."""
    with open(deployed, encoding="utf-8") as source:
        site = source.read()
    readme = os.path.join(os.path.dirname(deployed), "..", "..", "README.md")
    with open(readme, encoding="utf-8") as shown:
        if "```nginx\n" + site + "```" not in shown.read():
            raise Failure("README.md does not show " + deployed + " as it is")
    for deployed_port, port in zip((8631, 8632, 8633), ports):
        site = replace_once(site, "server 127.0.0.1:%d " % deployed_port,
                            "server 127.0.0.1:%d " % port)
    site = replace_once(site, "listen 80;", "listen 127.0.0.1:%d;" % listen_port)
    # Loopback only.
    site = replace_once(site, "listen [::]:80;", "")
    prefix = os.path.join(scratch, "nginx")
    for folder in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"):
        os.makedirs(os.path.join(prefix, "temp", folder), exist_ok=True)
    with open(os.path.join(prefix, "vantelle-rates.conf"), "w", encoding="utf-8") as out:
        out.write(site)
    # nginx started by root hands its workers to "nobody" unless told.
    user = "user %s;\n" % pwd.getpwuid(os.geteuid()).pw_name if os.geteuid() == 0 else ""
    main = user + """worker_processes 1;
daemon off;
pid {prefix}/nginx.pid;
error_log {prefix}/error.log warn;
events {{ worker_connections 512; }}
http {{
  access_log off;
  client_body_temp_path {prefix}/temp/client_body;
  proxy_temp_path {prefix}/temp/proxy;
  fastcgi_temp_path {prefix}/temp/fastcgi;
  uwsgi_temp_path {prefix}/temp/uwsgi;
  scgi_temp_path {prefix}/temp/scgi;
  include {prefix}/vantelle-rates.conf;
}}
""".format(prefix=prefix)
    with open(os.path.join(prefix, "nginx.conf"), "w", encoding="utf-8") as out:
        out.write(main)
    return prefix


def put_day(source_dir, fixture, day, not_before):
    """The daily file of `day`, swapped in whole, newer than `not_before`."""
    with open(fixture, encoding="utf-8") as source:
        text = source.read()
    marker = "time='%s'" % FIXTURE_DAY
    if text.count(marker) != 1:
        raise Failure("the fixture no longer holds " + marker)
    target = os.path.join(source_dir, "eurofxref-daily.xml")
    partial = target + ".new"
    with open(partial, "w", encoding="utf-8") as out:
        out.write(text.replace(marker, "time='%s'" % day))
    # Last-Modified counts whole seconds: the newer file must be seen as such.
    stamp = max(time.time(), not_before + 2)
    os.utime(partial, (stamp, stamp))
    os.replace(partial, target)
    return stamp


def fleet(program, deployed, fixture, scratch):
    shared = os.path.join(scratch, "shared-data")
    source_dir = os.path.join(scratch, "source")
    os.makedirs(source_dir)
    stamp = put_day(source_dir, fixture, OLD_DAY, 0)

    handler = functools.partial(QuietHandler, directory=source_dir)
    source = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=source.serve_forever, daemon=True).start()
    cleanups.append(source.shutdown)
    address = "http://127.0.0.1:%d/eurofxref-daily.xml" % source.server_address[1]

    fetcher = Instance("fetcher", program,
                       ["--source", "ecb=" + address, "--source", "norges-bank=none",
                        "--source", "bank-of-russia=none", "--refresh", "1", "--data-dir", shared], scratch)
    followers = [Instance(name, program, ["--source", "none", "--follow", "--data-dir", shared],
                          scratch) for name in ("follower-1", "follower-2")]
    instances = [fetcher] + followers
    for instance in instances:
        cleanups.append(instance.stop)
        instance.start()

    def all_serve(day):
        healths = [instance.health() for instance in instances]
        return all(h is not None and h.startswith("ok " + day + "\n") for h in healths)

    wait_until("every instance to serve " + OLD_DAY, lambda: all_serve(OLD_DAY), 20)
    say("every instance serves " + OLD_DAY)

    for _ in range(3):
        nginx_port = free_port()
        prefix = nginx_configuration(deployed, scratch, [i.port for i in instances], nginx_port)
        nginx = subprocess.Popen(
            ["nginx", "-p", prefix, "-c", os.path.join(prefix, "nginx.conf"),
             "-e", os.path.join(prefix, "error.log")],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=end_with_parent, start_new_session=True)
        cleanups.append(functools.partial(stop_nginx, nginx))
        wait_until("nginx to listen", lambda: nginx.poll() is not None or port_open(nginx_port),
                   10)
        if nginx.poll() is None:
            break
    else:
        with open(os.path.join(prefix, "error.log"), encoding="utf-8", errors="replace") as log:
            raise Failure("nginx did not start:\n" + log.read()[-2000:])
    say("nginx listens on %d" % nginx_port)

    load = Load(nginx_port)
    load.start()
    cleanups.append(load.stop)
    time.sleep(1)

    victim = followers[0]
    victim.process.send_signal(signal.SIGKILL)
    victim.process.wait()
    say("killed %s with SIGKILL" % victim.name)
    time.sleep(0.3)
    victim.start()
    time.sleep(1)

    fetcher.process.send_signal(signal.SIGTERM)
    try:
        status = fetcher.process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        raise Failure("the fetcher did not end within 10 s of SIGTERM")
    if status != 0:
        raise Failure("the fetcher ended with status %d on SIGTERM" % status)
    say("stopped the fetcher with SIGTERM: status 0")
    fetcher.start()
    wait_until("the fetcher to take " + OLD_DAY + " again",
               lambda: fetcher.health() is not None, 10)
    time.sleep(1)

    offset = len(fetcher.log_text())
    put_day(source_dir, fixture, NEW_DAY, stamp)
    put_at = time.monotonic()
    say("put %s on the source" % NEW_DAY)
    wait_until("the fetcher to take " + NEW_DAY,
               lambda: ("rates of " + NEW_DAY) in fetcher.log_text()[offset:], 15)
    taken_at = time.monotonic()
    say("the fetcher took %s (%.2f s after it was put)" % (NEW_DAY, taken_at - put_at))

    time.sleep(AFTER_TAKE_UP)
    load.stop()
    cleanups.remove(load.stop)

    # The fetcher's log line comes just after its swap: a newer answer seen
    # through nginx before it marks the take all the same.
    newer = [received for _, received, asked, day in load.answers
             if asked is None and day == NEW_DAY]
    if newer:
        taken_at = min(taken_at, min(newer))
    stale = [sent - taken_at for sent, _, asked, day in load.answers
             if asked is None and day == OLD_DAY and sent >= taken_at]
    last_stale = max(stale) if stale else 0.0
    say("%d answers, %d failed; the older day last answered %.2f s after the take" % (
        len(load.answers), len(load.failures), last_stale))

    problems = []
    if load.failures:
        problems.append("%d requests failed through nginx, the first: %s" % (
            len(load.failures), "; ".join(load.failures[:5])))
    late = [s for s in stale if s >= TAKE_UP]
    if late:
        problems.append("%d answers carried %s %.1f s or more after the fetcher took %s" % (
            len(late), OLD_DAY, TAKE_UP, NEW_DAY))
    if len(load.answers) < MIN_REQUESTS:
        problems.append("only %d requests went through nginx" % len(load.answers))
    for instance in instances:
        health = instance.health()
        say("%s /healthz: %r" % (instance.name, health))
        if health is None or not health.startswith("ok " + NEW_DAY + "\n"):
            problems.append("%s does not serve %s: %r" % (instance.name, NEW_DAY, health))
        follows = health is not None and ("\nfollows " + shared + "\n") in health
        if follows != (instance is not fetcher):
            problems.append("%s's /healthz %s a follows line" % (
                instance.name, "lacks" if instance is not fetcher else "has"))
    if problems:
        raise Failure("\n".join(problems))


def stop_nginx(nginx):
    """Its workers outlive a master that is killed: the whole group goes."""
    for signal_number, patience in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
        try:
            os.killpg(nginx.pid, signal_number)
        except ProcessLookupError:
            break
        try:
            nginx.wait(timeout=patience)
        except subprocess.TimeoutExpired:
            continue
        # The master has gone; a worker may still be on its way out.
        time.sleep(0.1)
    try:
        os.killpg(nginx.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    nginx.wait()


def port_open(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


cleanups = []


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    program, deployed, fixture = sys.argv[1:]
    if shutil.which("nginx") is None and os.path.exists("/usr/sbin/nginx"):
        os.environ["PATH"] += os.pathsep + "/usr/sbin"
    if shutil.which("nginx") is None:
        print("nginx is not installed (Debian's nginx-light, in scripts/deps.sh): skipped")
        return SKIP
    # CTest ends a test that runs too long with SIGTERM where it can.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))
    scratch = tempfile.mkdtemp(prefix="vantelle-fleet-")
    passed = False
    try:
        fleet(program, deployed, fixture, scratch)
        passed = True
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
    finally:
        for cleanup in reversed(cleanups):
            try:
                cleanup()
            except Exception as error:  # every other process is still stopped
                print("while stopping: %r" % error, file=sys.stderr)
        if not passed:
            for name in sorted(os.listdir(scratch)):
                path = os.path.join(scratch, name)
                if name.endswith(".log") and os.path.isfile(path):
                    with open(path, encoding="utf-8", errors="replace") as log:
                        lines = [l for l in log.read().splitlines() if '" 200 ' not in l]
                    print("--- %s (access lines left out)\n%s" % (name, "\n".join(lines[-30:])),
                          file=sys.stderr)
        shutil.rmtree(scratch, ignore_errors=True)
    say("passed" if passed else "failed")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
