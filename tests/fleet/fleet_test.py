#!/usr/bin/env python3
"""Three instances of vantelle-rates behind nginx's cache on loopback, one set of rates.

One instance fetches from loopback copies of the ECB's daily file and Norges
Bank's and saves them in a shared data directory; two follow that directory.
nginx runs the repository's deploy/nginx/vantelle-rates.conf (only its
ports and its cache folder changed, and a header naming each request's
cache status added) from a prefix in this test's scratch folder. A load of
default and dated conversions runs through nginx the whole time, some of
them always the same (answered from the cache), the others each with an
amount of its own (each a miss, so reaching an instance). Meanwhile the test
kills a follower with SIGKILL and starts it again, stops the fetcher with
SIGTERM (it must end with status 0) and starts it again, kills every
instance for 20 s, puts a newer day on the source and then a day whose every
rate is a hundred times off, which the fetcher must refuse.

Passes when every request through nginx got 200 with a well-formed answer
(while every instance was down, those of the answers cached before, each
from the cache); no miss asked for 10 s or more after the fetcher took the
newer day carries the older one, and every answer of the cache has the
newer day within 70 s; the refused day is in no answer and nowhere in the
cache; and every instance's /healthz names the newer day (the followers'
with a "follows" line). Ends by itself well within three minutes and stops
everything it started, also on failure.

    fleet_test.py PROGRAM NGINX_CONF ECB_FIXTURE NORGES_BANK_FIXTURE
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
# A day the fetcher must refuse: every rate a hundred times Norges Bank's.
REFUSED_DAY = "2026-12-16"
FIXTURE_DAY = "2026-05-28"
# Followers take a saved file up within this; older answers of misses after
# it fail.
TAKE_UP = 10.0
# Every answer of the cache carries a newer day within this of its take:
# the service keeps an answer of the newest rates fresh for 30 s.
CACHE_TAKE_UP = 70.0
# Longer than that freshness: after the refusal every answer of the cache
# has been asked of an instance again at least once within this.
AFTER_REFUSAL = 32.0
# The cache holds its first answers this long before every instance goes,
# so that the answers of the newest rates expire while none answers.
BEFORE_OUTAGE = 15.0
OUTAGE = 20.0
# nginx leaves out an instance that failed for this long (fail_timeout).
LEFT_OUT = 5.5
# The whole test is given up after this (CTest's bound is 180 s).
DEADLINE = 160.0
LOAD_CONNECTIONS = 4
# Between two requests of a connection: a steady load, not a flood.
LOAD_PAUSE = 0.01
MIN_REQUESTS = 2000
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
FROM_CACHE = ("HIT", "STALE", "UPDATING", "REVALIDATED")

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


def cache_control(port, target):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5.0)
    try:
        connection.request("GET", target)
        reply = connection.getresponse()
        reply.read()
        return reply.getheader("Cache-Control")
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


class Answer:
    """One request through nginx that got a well-formed answer."""

    def __init__(self, sent, received, request, cached, day, cache_status):
        self.sent = sent
        self.received = received
        # REQUESTS' index: the same query for every request of the cache.
        self.request = request
        self.cached = cached
        self.asked = REQUESTS[request][3]
        self.day = day
        self.cache_status = cache_status


class Load:
    """Conversions through nginx from a few kept-alive connections.

    Every other request is one of REQUESTS as it is, answered from the
    cache once it holds it; the others carry an amount of their own, a miss
    each, which nginx must take to an instance. While `misses` is clear,
    only the first kind goes.
    """

    def __init__(self, port):
        self.port = port
        self.stopping = threading.Event()
        self.misses = threading.Event()
        self.misses.set()
        self.lock = threading.Lock()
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

    def snapshot(self):
        with self.lock:
            return list(self.answers)

    def run(self, number):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        sent = 0
        while not self.stopping.is_set():
            request = (sent // 2 + number) % len(REQUESTS)
            source, target, amount, date = REQUESTS[request]
            cached = sent % 2 == 0 or not self.misses.is_set()
            if not cached:
                amount = "%s.%d%04d" % (amount.split(".")[0], number + 1, sent % 10000)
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
                cache_status = reply.getheader("X-Cache-Status", "")
            except (OSError, http.client.HTTPException) as error:
                self.fail("%s: %r" % (path, error))
                connection.close()
                continue
            problem = check_answer(reply.status, kind, body, source, target, amount, date)
            if problem is not None:
                self.fail("%s (%s): %s" % (path, cache_status, problem))
                continue
            answer = Answer(asked, time.monotonic(), request, cached,
                            json.loads(body)["retData"]["date"], cache_status)
            with self.lock:
                self.answers.append(answer)
            time.sleep(LOAD_PAUSE)
        connection.close()

    def fail(self, text):
        with self.lock:
            self.failures.append("[%.1f s] %s" % (elapsed(), text))


def check_answer(status, kind, body, source, target, amount, date):
    if status != 200:
        return "status %d: %r" % (status, body[:80])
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
    expected = (date,) if date is not None else (OLD_DAY, NEW_DAY, REFUSED_DAY)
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
    cache = os.path.join(prefix, "cache")
    site = replace_once(site, "proxy_cache_path /var/cache/nginx/vantelle-rates ",
                        "proxy_cache_path %s " % cache)
    # Whence each answer came, for this test alone.
    site = replace_once(site, "proxy_cache vantelle_rates;",
                        "proxy_cache vantelle_rates;\n"
                        "        add_header X-Cache-Status $upstream_cache_status always;")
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
    return prefix, cache


def daily_file(fixture, day, scale=1):
    """The fixture's daily file made the file of `day`, each rate times `scale`."""
    with open(fixture, encoding="utf-8") as source:
        text = source.read()
    marker = "time='%s'" % FIXTURE_DAY
    if text.count(marker) != 1:
        raise Failure("the fixture no longer holds " + marker)
    text = text.replace(marker, "time='%s'" % day)
    if scale == 1:
        return text
    pieces = text.split("rate='")
    for at in range(1, len(pieces)):
        rate, rest = pieces[at].split("'", 1)
        pieces[at] = "%.4f'%s" % (float(rate) * scale, rest)
    return "rate='".join(pieces)


def put_file(source_dir, name, text, not_before):
    """`text` as the source's file `name`, swapped in whole, newer than `not_before`."""
    target = os.path.join(source_dir, name)
    partial = target + ".new"
    with open(partial, "w", encoding="utf-8") as out:
        out.write(text)
    # Last-Modified counts whole seconds: the newer file must be seen as such.
    stamp = max(time.time(), not_before + 2)
    os.utime(partial, (stamp, stamp))
    os.replace(partial, target)
    return stamp


def start_nginx(deployed, scratch, instances):
    for _ in range(3):
        nginx_port = free_port()
        prefix, cache = nginx_configuration(deployed, scratch, [i.port for i in instances],
                                            nginx_port)
        nginx = subprocess.Popen(
            ["nginx", "-p", prefix, "-c", os.path.join(prefix, "nginx.conf"),
             "-e", os.path.join(prefix, "error.log")],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=end_with_parent, start_new_session=True)
        cleanups.append(functools.partial(stop_nginx, nginx))
        wait_until("nginx to listen", lambda: nginx.poll() is not None or port_open(nginx_port),
                   10)
        if nginx.poll() is None:
            say("nginx listens on %d" % nginx_port)
            return nginx_port, cache
    with open(os.path.join(prefix, "error.log"), encoding="utf-8", errors="replace") as log:
        raise Failure("nginx did not start:\n" + log.read()[-2000:])


def faults(fetcher, followers):
    """A follower killed and started again, the fetcher stopped and started."""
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
    wait_until("the fetcher to serve again", lambda: fetcher.health() is not None, 10)


def outage(load, instances, all_serve, load_started):
    """Every instance gone for a while; the cache answers what it holds.

    Returns the span of it.
    """
    time.sleep(max(0.0, load_started + BEFORE_OUTAGE - time.monotonic()))
    # Only what the cache holds is asked for from now until the instances
    # are back and nginx takes them again.
    load.misses.clear()
    time.sleep(0.3)
    began = time.monotonic()
    for instance in instances:
        instance.stop()
    say("killed every instance for %.0f s" % OUTAGE)
    time.sleep(OUTAGE)
    ended = time.monotonic()
    for instance in instances:
        instance.start()
    wait_until("every instance to serve " + OLD_DAY + " again", lambda: all_serve(OLD_DAY), 20)
    time.sleep(LEFT_OUT)
    load.misses.set()
    return began, ended


def outage_problems(answers, began, ended):
    during = [a for a in answers if began <= a.sent <= ended]
    problems = []
    # The load's failures are counted apart: here what did answer.
    not_cached = [a for a in during if not a.cached or a.cache_status not in FROM_CACHE]
    if not_cached:
        problems.append("%d answers while no instance ran were not the cache's, the first %s" % (
            len(not_cached), not_cached[0].cache_status))
    if len(during) < 100:
        problems.append("only %d answers while no instance ran" % len(during))
    # An answer of the newest rates expires while the instances are gone.
    if not any(a.cache_status == "STALE" for a in during):
        problems.append("no expired answer stood in for the instances")
    say("while no instance ran: %d answers, %d of them expired ones" % (
        len(during), sum(a.cache_status == "STALE" for a in during)))
    return problems


def newer_day_problems(answers, taken_at):
    problems = []
    # The fetcher's log line comes just after its swap: a newer answer seen
    # through nginx before it marks the take all the same.
    newer = [a.received for a in answers if a.asked is None and a.day == NEW_DAY]
    if newer:
        taken_at = min(taken_at, min(newer))
    late_misses = [a.sent - taken_at for a in answers
                   if not a.cached and a.asked is None and a.day == OLD_DAY
                   and a.sent >= taken_at + TAKE_UP]
    if late_misses:
        problems.append("%d misses carried %s %.1f s or more after the fetcher took %s" % (
            len(late_misses), OLD_DAY, TAKE_UP, NEW_DAY))
    cached_old = [a.sent - taken_at for a in answers
                  if a.cached and a.asked is None and a.day == OLD_DAY and a.sent >= taken_at]
    last_old = max(cached_old) if cached_old else 0.0
    say("the cache last answered %s %.1f s after the take" % (OLD_DAY, last_old))
    if last_old >= CACHE_TAKE_UP:
        problems.append("the cache answered %s %.1f s after the fetcher took %s" % (
            OLD_DAY, last_old, NEW_DAY))
    return problems


def refused_problems(answers, cache, fetcher):
    problems = []
    refused = [a for a in answers if a.day == REFUSED_DAY]
    if refused:
        problems.append("%d answers carried the refused %s, the first %s" % (
            len(refused), REFUSED_DAY, refused[0].cache_status))
    for folder, _, names in os.walk(cache):
        for name in names:
            with open(os.path.join(folder, name), "rb") as kept:
                if REFUSED_DAY.encode("ascii") in kept.read():
                    problems.append("the cache holds %s in %s" % (REFUSED_DAY, name))
    health = fetcher.health()
    if health is None or not health.startswith("ok " + NEW_DAY + "\n"):
        problems.append("the fetcher serves %r after the refusal" % health)
    return problems


def instance_problems(instances, fetcher, shared):
    problems = []
    for instance in instances:
        health = instance.health()
        say("%s /healthz: %r" % (instance.name, health))
        if health is None or not health.startswith("ok " + NEW_DAY + "\n"):
            problems.append("%s does not serve %s: %r" % (instance.name, NEW_DAY, health))
        follows = health is not None and ("\nfollows " + shared + "\n") in health
        if follows != (instance is not fetcher):
            problems.append("%s's /healthz %s a follows line" % (
                instance.name, "lacks" if instance is not fetcher else "has"))
    return problems


def wait_for_cache_take_up(load, taken_at):
    """Until the cache answers every default query with the newer day."""
    queries = {n for n, request in enumerate(REQUESTS) if request[3] is None}

    def every_query_newer():
        newest = {}
        for answer in load.snapshot():
            if answer.cached and answer.request in queries:
                newest[answer.request] = answer.day
        return all(newest.get(n) == NEW_DAY for n in queries)

    wait_until("the cache to answer " + NEW_DAY, every_query_newer,
               taken_at + CACHE_TAKE_UP - time.monotonic())


def fleet(program, deployed, fixture, norges_fixture, scratch):
    shared = os.path.join(scratch, "shared-data")
    source_dir = os.path.join(scratch, "source")
    os.makedirs(source_dir)
    with open(norges_fixture, encoding="utf-8") as source:
        put_file(source_dir, "norges-bank.csv", source.read().replace(FIXTURE_DAY, OLD_DAY), 0)
    stamp = put_file(source_dir, "eurofxref-daily.xml", daily_file(fixture, OLD_DAY), 0)

    handler = functools.partial(QuietHandler, directory=source_dir)
    source = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=source.serve_forever, daemon=True).start()
    cleanups.append(source.shutdown)
    address = "http://127.0.0.1:%d/" % source.server_address[1]
    ecb_address = address + "eurofxref-daily.xml"

    # Norges Bank's day is the one the ECB's are compared with.
    fetcher = Instance("fetcher", program,
                       ["--source", "none", "--source", "ecb=" + ecb_address,
                        "--source", "norges-bank=" + address + "norges-bank.csv",
                        "--refresh", "1", "--data-dir", shared],
                       scratch)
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
    # The cache keeps only what the service says it may.
    keeping = cache_control(fetcher.port, "/microservice/currency?fromCurrency=CNY&toCurrency=USD"
                            "&amount=100")
    if keeping is None or "max-age=" not in keeping:
        raise Failure("the service's answers say nothing of caching (Cache-Control %r): "
                      "the cache cannot hold them" % keeping)
    nginx_port, cache = start_nginx(deployed, scratch, instances)

    load = Load(nginx_port)
    load.start()
    load_started = time.monotonic()
    cleanups.append(load.stop)
    time.sleep(1)
    faults(fetcher, followers)
    outage_began, outage_ended = outage(load, instances, all_serve, load_started)
    say("every instance serves again")

    offset = len(fetcher.log_text())
    stamp = put_file(source_dir, "eurofxref-daily.xml", daily_file(fixture, NEW_DAY), stamp)
    put_at = time.monotonic()
    say("put %s on the source" % NEW_DAY)
    wait_until("the fetcher to take " + NEW_DAY,
               lambda: ("rates of " + NEW_DAY) in fetcher.log_text()[offset:], 15)
    taken_at = time.monotonic()
    say("the fetcher took %s (%.2f s after it was put)" % (NEW_DAY, taken_at - put_at))

    offset = len(fetcher.log_text())
    put_file(source_dir, "eurofxref-daily.xml", daily_file(fixture, REFUSED_DAY, 100), stamp)
    wait_until("the fetcher to refuse " + REFUSED_DAY,
               lambda: ("refused " + ecb_address + ": ") in fetcher.log_text()[offset:], 15)
    refused_at = time.monotonic()
    say("the fetcher refused %s" % REFUSED_DAY)

    wait_for_cache_take_up(load, taken_at)
    say("the cache answers %s (%.1f s after the take)" % (NEW_DAY, time.monotonic() - taken_at))
    time.sleep(max(2.0, refused_at + AFTER_REFUSAL - time.monotonic()))
    load.stop()
    cleanups.remove(load.stop)

    answers = load.answers
    say("%d answers, %d failed" % (len(answers), len(load.failures)))
    problems = []
    if load.failures:
        problems.append("%d requests failed through nginx, the first: %s" % (
            len(load.failures), "; ".join(load.failures[:5])))
    if len(answers) < MIN_REQUESTS:
        problems.append("only %d requests went through nginx" % len(answers))
    problems += outage_problems(answers, outage_began, outage_ended)
    problems += newer_day_problems(answers, taken_at)
    problems += refused_problems(answers, cache, fetcher)
    problems += instance_problems(instances, fetcher, shared)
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
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, deployed, fixture, norges_fixture = sys.argv[1:]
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
        fleet(program, deployed, fixture, norges_fixture, scratch)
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
