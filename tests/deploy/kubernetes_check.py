#!/usr/bin/env python3
"""The Kubernetes file (deploy/kubernetes) read as a cluster would, against the image.

Parses every document of the file and checks what would make the fleet
fail there without any error from the cluster: the fetcher alone (one
replica, never two at once), the followers following, both on the one
claim that many nodes mount, the probes and the Service on the port the
image listens on (its ENTRYPOINT in deploy/container/Containerfile), the
claim mounted where the image keeps its data, the Service's selector
matching pods. Skipped, with a message, where Python has no YAML reader.

    kubernetes_check.py KUBERNETES_FILE CONTAINERFILE
"""

import json
import sys

SKIP = 77


def entrypoint(containerfile):
    """The image's ENTRYPOINT, a JSON list on one line of the Containerfile."""
    with open(containerfile, encoding="utf-8") as source:
        for line in source:
            if line.startswith("ENTRYPOINT "):
                return json.loads(line[len("ENTRYPOINT "):])
    raise SystemExit(containerfile + " has no ENTRYPOINT")


def value_after(arguments, name):
    at = arguments.index(name)
    return arguments[at + 1]


def check_pods(deployment, image_port, data_dir, claim, problems):
    name = deployment["metadata"]["name"]
    template = deployment["spec"]["template"]
    labels = template["metadata"]["labels"]
    selected = deployment["spec"]["selector"]["matchLabels"]
    if any(labels.get(key) != value for key, value in selected.items()):
        problems.append("%s selects %s, its pods are %s" % (name, selected, labels))
    spec = template["spec"]
    if not spec.get("securityContext", {}).get("runAsNonRoot"):
        problems.append("%s may run as root" % name)
    volumes = {v["name"]: v for v in spec.get("volumes", [])}
    container, = spec["containers"]
    ports = {p.get("name"): p["containerPort"] for p in container["ports"]}
    if image_port not in ports.values():
        problems.append("%s's container ports %s miss the image's %d" % (
            name, ports, image_port))
    for probe in ("readinessProbe", "livenessProbe"):
        get = container.get(probe, {}).get("httpGet")
        if get is None or get.get("path") != "/healthz":
            problems.append("%s's %s asks no /healthz" % (name, probe))
            continue
        port = ports.get(get["port"], get["port"])
        if port != image_port:
            problems.append("%s's %s asks port %r" % (name, probe, get["port"]))
    mounts = [m for m in container.get("volumeMounts", []) if m["mountPath"] == data_dir]
    if len(mounts) != 1:
        problems.append("%s mounts nothing on %s" % (name, data_dir))
    else:
        volume = volumes.get(mounts[0]["name"], {})
        if volume.get("persistentVolumeClaim", {}).get("claimName") != claim:
            problems.append("%s's %s is not the claim %s" % (name, data_dir, claim))
    return container.get("args", []), labels, mounts[0] if len(mounts) == 1 else {}


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        import yaml
    except ImportError:
        print("Python's yaml module is not installed (python3-yaml, in scripts/deps.sh): skipped")
        return SKIP
    with open(sys.argv[1], encoding="utf-8") as source:
        documents = [d for d in yaml.safe_load_all(source) if d is not None]
    image = entrypoint(sys.argv[2])
    image_port = int(value_after(image, "--listen").rsplit(":", 1)[1])
    data_dir = value_after(image, "--data-dir")

    problems = []
    kinds = {}
    for document in documents:
        kinds.setdefault(document["kind"], []).append(document)
    claims = kinds.get("PersistentVolumeClaim", [])
    if len(claims) != 1 or "ReadWriteMany" not in claims[0]["spec"]["accessModes"]:
        raise SystemExit("FAILED: not one claim that many nodes mount: %r" % claims)
    claim = claims[0]["metadata"]["name"]

    fetchers, followers = [], []
    for deployment in kinds.get("Deployment", []):
        arguments, labels, mount = check_pods(deployment, image_port, data_dir, claim, problems)
        following = "--follow" in arguments
        (followers if following else fetchers).append((deployment, arguments, labels, mount))
    if len(fetchers) != 1 or not followers:
        problems.append("%d fetching and %d following Deployments, not one and some" % (
            len(fetchers), len(followers)))
    for deployment, arguments, _, _ in fetchers:
        spec = deployment["spec"]
        if spec.get("replicas") != 1 or spec.get("strategy", {}).get("type") != "Recreate":
            problems.append("the fetcher may run twice: replicas %r, strategy %r" % (
                spec.get("replicas"), spec.get("strategy")))
    for deployment, arguments, _, mount in followers:
        name = deployment["metadata"]["name"]
        if "--source" not in arguments or value_after(arguments, "--source") != "none":
            problems.append("%s fetches: %s" % (name, arguments))
        if not mount.get("readOnly"):
            problems.append("%s may write into the data directory" % name)

    services = kinds.get("Service", [])
    if len(services) != 1:
        problems.append("%d Services, not one" % len(services))
    for service in services:
        selector = service["spec"]["selector"]
        for deployment, _, labels, _ in fetchers + followers:
            if any(labels.get(key) != value for key, value in selector.items()):
                problems.append("the Service's %s leaves out %s" % (
                    selector, deployment["metadata"]["name"]))
        for port in service["spec"]["ports"]:
            if port["targetPort"] not in ("http", image_port):
                problems.append("the Service sends to %r" % port["targetPort"])
    if problems:
        print("FAILED:\n" + "\n".join(problems), file=sys.stderr)
        return 1
    print("%s: %d documents, %d fetcher, %d following Deployments, one claim, one Service" % (
        sys.argv[1], len(documents), len(fetchers), len(followers)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
