#!/usr/bin/env python3
"""The service's image (deploy/container/Containerfile) built and run with podman.

No image registry is reachable, so the image's base is made here: Debian
bookworm's minimal system from the mirror that this machine's apt uses
(mmdebstrap), imported into podman's store under a tag that is a hash of
how it was made, and kept there: a later run with the same inputs takes it
as it is. The image is built from the repository on that base, then:

- a container with the image's own defaults (no network but its loopback)
  passes the image's HEALTHCHECK and runs as the image's user, not root;
- the image holds the program, its shipped rates and their provenance, and
  the health check helper, nothing else beside them;
- a fetcher and a follower run from it on one shared volume, on the host's
  loopback: the fetcher takes a day from a loopback source this test
  serves, the follower answers /healthz and a conversion with it, and takes
  a newer day when the source has one;
- the health check helper answers 0 for a live port and 1 for a dead one;
- `podman stop` ends both with status 0;
- deploy/kubernetes/vantelle-rates.yaml, played by `podman kube play` with
  this run's names and image, each pod on its own loopback (podman maps no
  ports there, and runs httpGet probes with a curl the image lacks, so the
  ports and probes are left to the parsing check in tests/deploy): its
  Deployments start their replicas on the one claim, each answers the
  health check as the image's user, the followers with the data directory
  read-only.

Every name (image tag, containers, volumes) is unique to the run, and all of
them go at the end, also on failure, but for the base image. Skips, with
one line, where podman, mmdebstrap or Python's yaml module is missing or
podman cannot work here.

    container_test.py REPOSITORY FIXTURE
"""

import functools
import glob
import hashlib
import http.client
import http.server
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

try:
    import yaml
except ImportError:
    yaml = None

SKIP = 77
FIXTURE_DAY = "2026-05-28"
FIRST_DAY = "2026-12-14"
NEXT_DAY = "2026-12-15"
DATA_DIR = "/var/lib/vantelle"
PROGRAM_DIR = "/opt/vantelle"
IMAGE_FILES = ["PROVENANCE.md", "currency-snapshots.csv.gz", "eurofxref-hist.csv.gz",
               "vantelle-health-check", "vantelle-rates"]
BASE_REPOSITORY = "localhost/vantelle-test-base"
CONTAINERS_CONF = """[containers]
default_ulimits = []

[engine]
runtime = "runc"
cgroup_manager = "cgroupfs"
events_logger = "file"
"""

started_at = time.monotonic()


def say(text):
    print("[%6.1f s] %s" % (time.monotonic() - started_at, text), flush=True)


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def podman(*arguments, check=True, timeout=120, **options):
    result = subprocess.run(["podman"] + list(arguments), stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=timeout, **options)
    if check and result.returncode != 0:
        raise Failure("podman %s: status %d\n%s" % (
            " ".join(arguments[:3]), result.returncode, (result.stdout + result.stderr)[-3000:]))
    return result


def wait_until(what, condition, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return
        time.sleep(0.2)
    raise Failure("gave up waiting %d s for %s" % (timeout, what))


def deb822_stanzas(text):
    stanza = {}
    for line in text.splitlines() + [""]:
        if not line.strip():
            if stanza:
                yield stanza
            stanza = {}
        elif not line.startswith("#") and ":" in line and not line[0].isspace():
            name, value = line.split(":", 1)
            stanza[name.strip().lower()] = value.split()


def bookworm_sources():
    """apt's own Debian bookworm entries on this machine, as one-line sources."""
    lines = []
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path, encoding="utf-8") as sources:
            for stanza in deb822_stanzas(sources.read()):
                if "deb" not in stanza.get("types", []) or "main" not in stanza.get(
                        "components", []):
                    continue
                for uri in stanza.get("uris", []):
                    for suite in stanza.get("suites", []):
                        if suite.split("-")[0] == "bookworm":
                            lines.append("deb %s %s main" % (uri, suite))
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as sources:
            for line in sources:
                words = line.split("#", 1)[0].split()
                # deb [options] URI SUITE COMPONENT...
                if words[:1] != ["deb"]:
                    continue
                words = [w for w in words[1:] if not w.startswith("[") and not w.endswith("]")]
                if len(words) >= 3 and words[1].split("-")[0] == "bookworm" and "main" in words[2:]:
                    lines.append("deb %s %s main" % (words[0], words[1]))
    return lines


def base_image(scratch, run):
    """Debian bookworm's minimal system as an image: made once, then reused."""
    sources = bookworm_sources()
    if not sources:
        raise Skip("apt here has no Debian bookworm source to make the base image from")
    version = subprocess.run(["mmdebstrap", "--version"], capture_output=True, text=True,
                             check=True).stdout.strip()
    command = ["mmdebstrap", "--variant=minbase", "--mode=root", "--quiet", "bookworm", "-"]
    command += sources
    key = hashlib.sha256(json.dumps([version, command]).encode("utf-8")).hexdigest()[:16]
    tag = "%s:%s" % (BASE_REPOSITORY, key)
    if podman("image", "exists", tag, check=False).returncode == 0:
        say("the base image %s is there already" % tag)
        return tag
    say("making the base image %s from %s" % (tag, ", ".join(sources)))
    begun = time.monotonic()
    # Imported under a name of this run first: only a whole system gets the tag.
    partial = "%s:partial-%s" % (BASE_REPOSITORY, run)
    log_path = os.path.join(scratch, "mmdebstrap.log")
    with open(log_path, "wb") as log:
        maker = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=log)
        imported = subprocess.run(["podman", "import", "-", partial], stdin=maker.stdout,
                                  capture_output=True, text=True, timeout=900)
        maker.stdout.close()
        made = maker.wait()
    if made != 0 or imported.returncode != 0:
        podman("rmi", "--force", partial, check=False)
        with open(log_path, encoding="utf-8", errors="replace") as log:
            raise Failure("the base image could not be made (mmdebstrap %d, import %d):\n%s%s" % (
                made, imported.returncode, log.read()[-2000:], imported.stderr[-1000:]))
    podman("tag", partial, tag)
    podman("untag", partial, partial)
    say("made the base image in %.0f s" % (time.monotonic() - begun))
    return tag


def build_image(repository, base, image, scratch):
    begun = time.monotonic()
    log_path = os.path.join(scratch, "build.log")
    with open(log_path, "wb") as log:
        status = subprocess.run(
            ["podman", "build", "--layers=false", "--network=host", "--format", "docker", "--build-arg",
             "BASE=" + base, "-f", os.path.join(repository, "deploy/container/Containerfile"),
             "-t", image, repository],
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
            timeout=1500).returncode
    if status != 0:
        with open(log_path, encoding="utf-8", errors="replace") as log:
            raise Failure("podman build: status %d\n%s" % (status, log.read()[-4000:]))
    say("built %s in %.0f s" % (image, time.monotonic() - begun))


def listening_port(name):
    """The port a container's service says it listens on, from its log."""
    marker = "listening on http://127.0.0.1:"
    port = []

    def said():
        logs = podman("logs", name, check=False)
        text = logs.stdout + logs.stderr
        at = text.find(marker)
        if at >= 0 and "/" in text[at + len(marker):]:
            port.append(int(text[at + len(marker):].split("/", 1)[0]))
            return True
        state = podman("inspect", "--format", "{{.State.Running}}", name, check=False)
        if state.stdout.strip() == "false":
            raise Failure("%s ended:\n%s" % (name, text[-2000:]))
        return False

    wait_until(name + " to listen", said, 30)
    return port[0]


def http_get(port, target):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    try:
        connection.request("GET", target)
        reply = connection.getresponse()
        return reply.status, reply.read().decode("utf-8")
    finally:
        connection.close()


def health(port):
    try:
        status, body = http_get(port, "/healthz")
    except OSError:
        return None
    return body if status == 200 else None


def put_day(source_dir, fixture, day, not_before):
    """The daily file of `day`, swapped in whole, newer than `not_before`."""
    with open(fixture, encoding="utf-8") as source:
        text = source.read()
    marker = "time='%s'" % FIXTURE_DAY
    if text.count(marker) != 1:
        raise Failure("the fixture no longer holds " + marker)
    target = os.path.join(source_dir, "eurofxref-daily.xml")
    with open(target + ".new", "w", encoding="utf-8") as out:
        out.write(text.replace(marker, "time='%s'" % day))
    # Last-Modified counts whole seconds: the newer file must be seen as such.
    stamp = max(time.time(), not_before + 2)
    os.utime(target + ".new", (stamp, stamp))
    os.replace(target + ".new", target)
    return stamp


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


def check_image(image, run, cleanups):
    config = json.loads(podman("image", "inspect", image).stdout)[0]
    settings = config.get("Config", {})
    problems = []
    if settings.get("User", "") in ("", "0", "root") or settings.get("User", "").startswith("0:"):
        problems.append("the image runs as root: %r" % settings.get("User"))
    if DATA_DIR not in settings.get("Volumes", {}):
        problems.append("%s is not a volume: %r" % (DATA_DIR, settings.get("Volumes")))
    if settings.get("StopSignal") != "SIGTERM":
        problems.append("stop signal %r" % settings.get("StopSignal"))
    listed = podman("run", "--rm", "--network=none", "--health-interval=disable",
                    "--entrypoint", "/bin/ls", image, PROGRAM_DIR).stdout.split()
    if sorted(listed) != IMAGE_FILES:
        problems.append("%s holds %s, not %s" % (PROGRAM_DIR, listed, IMAGE_FILES))

    # The image as it is run: its own address, its HEALTHCHECK, its user.
    name = "vantelle-test-defaults-" + run
    volume = "vantelle-test-defaults-" + run
    cleanups.append(functools.partial(podman, "rm", "--force", "--time", "2", name, check=False))
    cleanups.append(functools.partial(podman, "volume", "rm", "--force", volume, check=False))
    podman("volume", "create", volume)
    podman("run", "--detach", "--name", name, "--network=none", "--health-interval=disable",
           "--volume", volume + ":" + DATA_DIR, image, "--source", "none")

    def healthy():
        return podman("healthcheck", "run", name, check=False).returncode == 0

    wait_until("the image's HEALTHCHECK to pass", healthy, 30)
    user = podman("exec", name, "/usr/bin/id", "-u").stdout.strip()
    if user in ("", "0"):
        problems.append("the service runs as user %r" % user)
    logs = podman("logs", name)
    if "listening on http://0.0.0.0:8631/" not in logs.stdout + logs.stderr:
        problems.append("the image's default address is not 0.0.0.0:8631:\n" +
                        (logs.stdout + logs.stderr)[-1000:])
    say("the image's own defaults: healthy, user %s" % user)
    if problems:
        raise Failure("\n".join(problems))


def fetcher_and_follower(image, fixture, scratch, run, cleanups):
    source_dir = os.path.join(scratch, "source")
    os.makedirs(source_dir)
    stamp = put_day(source_dir, fixture, FIRST_DAY, 0)
    handler = functools.partial(QuietHandler, directory=source_dir)
    source = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=source.serve_forever, daemon=True).start()
    cleanups.append(source.shutdown)
    address = "http://127.0.0.1:%d/eurofxref-daily.xml" % source.server_address[1]

    volume = "vantelle-test-data-" + run
    cleanups.append(functools.partial(podman, "volume", "rm", "--force", volume, check=False))
    podman("volume", "create", volume)
    # On the host's network, so that they reach the source and the test
    # reaches them; each on loopback, on a port the system picks.
    common = ["run", "--detach", "--network=host", "--health-interval=disable",
              "--volume", volume + ":" + DATA_DIR]
    names = {role: "vantelle-test-%s-%s" % (role, run) for role in ("fetcher", "follower")}
    for name in names.values():
        cleanups.append(functools.partial(podman, "rm", "--force", "--time", "2", name,
                                          check=False))
    podman(*common, "--name", names["fetcher"], image, "--listen", "127.0.0.1:0",
           "--source", "none", "--source", "ecb=" + address, "--refresh", "1")
    podman(*common, "--name", names["follower"], image, "--listen", "127.0.0.1:0",
           "--source", "none", "--follow")
    ports = {role: listening_port(name) for role, name in names.items()}
    say("fetcher on %d, follower on %d" % (ports["fetcher"], ports["follower"]))

    def serve(day):
        replies = {role: health(port) for role, port in ports.items()}
        return all(r is not None and r.startswith("ok " + day + "\n") for r in replies.values())

    wait_until("both to serve " + FIRST_DAY, lambda: serve(FIRST_DAY), 30)
    followed = health(ports["follower"])
    if ("\nfollows %s\n" % DATA_DIR) not in followed:
        raise Failure("the follower's /healthz lacks its follows line: %r" % followed)
    status, body = http_get(ports["follower"],
                            "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100")
    answer = json.loads(body)
    if status != 200 or answer.get("errNum") != 0 or answer["retData"]["date"] != FIRST_DAY:
        raise Failure("the follower's conversion: %d %s" % (status, body))
    say("both serve %s; the follower converts: %s" % (FIRST_DAY, body))

    for port, expected in ((ports["fetcher"], 0), (ports["follower"], 0), (dead_port(), 1)):
        checked = podman("exec", names["follower"], PROGRAM_DIR + "/vantelle-health-check",
                         str(port), check=False)
        if checked.returncode != expected:
            raise Failure("the health check helper on port %d: status %d, not %d: %s" % (
                port, checked.returncode, expected, checked.stderr))

    put_day(source_dir, fixture, NEXT_DAY, stamp)
    wait_until("the follower to take " + NEXT_DAY,
               lambda: (health(ports["follower"]) or "").startswith("ok " + NEXT_DAY + "\n"), 30)
    say("the follower took %s" % NEXT_DAY)

    for role, name in names.items():
        podman("stop", "--time", "15", name, timeout=60)
        code = podman("inspect", "--format", "{{.State.ExitCode}}", name).stdout.strip()
        if code != "0":
            logs = podman("logs", name, check=False)
            raise Failure("the %s ended with status %s on podman stop:\n%s" % (
                role, code, (logs.stdout + logs.stderr)[-2000:]))
    say("podman stop ended both with status 0")


def kube_play(repository, image, scratch, run, cleanups):
    """The Kubernetes file with this run's names and image, in podman's pods."""
    with open(os.path.join(repository, "deploy/kubernetes/vantelle-rates.yaml"),
              encoding="utf-8") as source:
        documents = [d for d in yaml.safe_load_all(source) if d is not None]
    played = []
    claims = {}
    for document in documents:
        if document["kind"] == "PersistentVolumeClaim":
            claims[document["metadata"]["name"]] = document["metadata"]["name"] + "-" + run
            document["metadata"]["name"] += "-" + run
            played.append(document)
    replicas = {}
    for document in documents:
        if document["kind"] != "Deployment":
            continue
        document["metadata"]["name"] += "-" + run
        spec = document["spec"]["template"]["spec"]
        for volume in spec.get("volumes", []):
            claim = volume["persistentVolumeClaim"]
            claim["claimName"] = claims[claim["claimName"]]
        for container in spec["containers"]:
            container["image"] = image
            container.pop("ports", None)
            container.pop("readinessProbe", None)
            container.pop("livenessProbe", None)
            # No pod here reaches any source; the fetcher asks none.
            if "--follow" not in container.get("args", []):
                container["args"] = container.get("args", []) + ["--source", "none"]
        replicas[document["metadata"]["name"]] = (document["spec"].get("replicas", 1), spec)
        played.append(document)
    path = os.path.join(scratch, "kube.yaml")
    with open(path, "w", encoding="utf-8") as out:
        yaml.safe_dump_all(played, out)
    cleanups.append(functools.partial(podman, "volume", "rm", "--force", *claims.values(),
                                      check=False))
    cleanups.append(functools.partial(podman, "kube", "down", path, check=False))
    podman("kube", "play", "--network", "none", path, timeout=180)
    for deployment, (count, spec) in replicas.items():
        container, = spec["containers"]
        following = "--follow" in container.get("args", [])
        for number in range(count):
            name = "%s-pod-%d-%s" % (deployment, number, container["name"])
            wait_until(name + " to answer its health check", lambda: podman(
                "exec", name, PROGRAM_DIR + "/vantelle-health-check", check=False).returncode == 0,
                30)
            user = podman("exec", name, "/usr/bin/id", "-u").stdout.strip()
            if user != str(spec["securityContext"]["runAsUser"]):
                raise Failure("%s runs as user %s" % (name, user))
            mounts = json.loads(podman("inspect", "--format", "{{json .Mounts}}", name).stdout)
            data = [m for m in mounts if m["Destination"] == DATA_DIR]
            if len(data) != 1 or data[0]["Name"] not in claims.values() or (
                    data[0]["RW"] == following):
                raise Failure("%s's data directory: %r" % (name, data))
    say("podman kube play: %s" % ", ".join(
        "%s × %d" % (name, count) for name, (count, _) in replicas.items()))


def dead_port():
    """A loopback port on which, a moment later, nothing listens."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    repository, fixture = (os.path.realpath(path) for path in sys.argv[1:])
    for tool in ("podman", "mmdebstrap"):
        if shutil.which(tool) is None:
            print("%s is not installed (scripts/deps.sh): skipped" % tool)
            return SKIP
    if yaml is None:
        print("Python's yaml module is not installed (python3-yaml, in scripts/deps.sh): skipped")
        return SKIP
    if os.geteuid() != 0:
        print("podman's and mmdebstrap's root modes need root: skipped")
        return SKIP
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))
    scratch = tempfile.mkdtemp(prefix="vantelle-container-")
    conf = os.path.join(scratch, "containers.conf")
    with open(conf, "w", encoding="utf-8") as out:
        out.write(CONTAINERS_CONF)
    os.environ["CONTAINERS_CONF"] = conf
    run = "%d-%s" % (os.getpid(), secrets.token_hex(4))
    image = "localhost/vantelle-rates-test:" + run
    cleanups = []
    outcome = 1
    try:
        info = podman("info", check=False)
        if info.returncode != 0:
            raise Skip("podman cannot work here: " + (info.stderr.strip().splitlines() or ["?"])[-1])
        base = base_image(scratch, run)
        cleanups.append(functools.partial(podman, "rmi", "--force", image, check=False))
        build_image(repository, base, image, scratch)
        check_image(image, run, cleanups)
        fetcher_and_follower(image, fixture, scratch, run, cleanups)
        kube_play(repository, image, scratch, run, cleanups)
        outcome = 0
    except Skip as skip:
        print("%s: skipped" % skip)
        outcome = SKIP
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
    finally:
        for cleanup in reversed(cleanups):
            try:
                cleanup()
            except Exception as error:  # every other cleanup still runs
                print("while cleaning up: %r" % error, file=sys.stderr)
        shutil.rmtree(scratch, ignore_errors=True)
    say({0: "passed", SKIP: "skipped"}.get(outcome, "failed"))
    return outcome


if __name__ == "__main__":
    sys.exit(main())
