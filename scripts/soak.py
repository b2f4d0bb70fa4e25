#!/usr/bin/env python3
"""Long run of the display against the POS simulator, with the failures of an ordinary week.

    scripts/soak.py [--minutes 60] [--build build/release] [--folder build/soak]

Starts a private RabbitMQ node, pos-sim and the display (offscreen, paired already), then for
the whole run:
  - the simulator publishes a context every second (its restaurant scenario, every step 1 s,
    each context marked "soak step N"); the terminal's session times out after 4 min and its
    tokens after 5 min, so subscriptions and tokens are renewed all the time;
  - the broker is stopped and started again every 5 min;
  - every 10 min (from minute 3 on) the backend (token, payloads, terminals) answers 503 to
    every call for 2 min, through a relay in front of the simulator's HTTP services.
At the end (after a settling time of at most --settle minutes once the last failure is over) it
checks that the display is subscribed (the simulator saw a subscription within the session
timeout and publishes to it), paired (the pairing is still stored, no message was refused as
"from another terminal") and shows the newest context (the last context it took in is the
simulator's current step), and prints the resident memory and the open file descriptors of the
display at 10 min and at the end, with a sample every minute in FOLDER/samples.csv. Exit status
0 when every check passed.

The binaries are copied into FOLDER first, so building again during a run changes nothing.
Ports: --amqp-port (and the next 9 for the node's tools), --http-port, --relay-port.
"""

import argparse
import http.client
import http.server
import json
import os
import re
import shutil
import signal
import socketserver
import subprocess
import sys
import threading
import time
import urllib.parse
import urllib.request
from datetime import datetime
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BROKER = ROOT / "scripts" / "broker.sh"
SCENARIO = ROOT / "tools" / "pos-sim" / "scenarios" / "restaurant.json"
USER, PASSWORD, CODE = "vitrel-app", "vitrel-sim", "123456"
SESSION_MINUTES = 4
MARK = "soak step "


def log(text):
    print(time.strftime("%H:%M:%S"), text, flush=True)


class Relay(socketserver.ThreadingMixIn, http.server.HTTPServer):
    """The backend as the display sees it: the simulator, or 503 for everything in an outage."""

    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, upstream_port):
        self.upstream_port = upstream_port
        self.outage = threading.Event()
        self.calls = 0
        self.refused = 0
        super().__init__(("127.0.0.1", port), RelayHandler)


class RelayHandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def handle_any(self):
        relay = self.server
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        relay.calls += 1
        if relay.outage.is_set():
            relay.refused += 1
            self.answer(503, b'{"error":"backend outage"}', "application/json")
            return
        headers = {k: v for k, v in self.headers.items()
                   if k.lower() not in ("host", "connection", "keep-alive", "content-length")}
        try:
            upstream = http.client.HTTPConnection("127.0.0.1", relay.upstream_port, timeout=30)
            upstream.request(self.command, self.path, body=body, headers=headers)
            reply = upstream.getresponse()
            data = reply.read()
            self.answer(reply.status, data, reply.getheader("Content-Type", "application/json"))
            upstream.close()
        except OSError as error:
            self.answer(502, json.dumps({"error": str(error)}).encode(), "application/json")

    def answer(self, status, body, content_type):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


def soak_scenario(path):
    """The restaurant scenario with every step 1 s apart and each context marked."""
    scenario = json.loads(SCENARIO.read_text(encoding="utf-8"))
    scenario["name"] = "soak"
    for index, step in enumerate(scenario["steps"]):
        step["delay_ms"] = 1000
        if "config" in step:
            step["config"]["session_timeout_minutes"] = SESSION_MINUTES
            continue
        step.setdefault("set", {})["/greetingText"] = MARK + str(index)
    path.write_text(json.dumps(scenario, ensure_ascii=False), encoding="utf-8")
    return scenario


def http_json(method, url, body=None, headers=None):
    request = urllib.request.Request(url, data=body, method=method, headers=headers or {})
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.loads(reply.read().decode("utf-8"))


def broker(command, folder, port):
    env = dict(os.environ, VITREL_BROKER_AMQP_PORT=str(port))
    started = time.time()
    result = subprocess.run([str(BROKER), command, str(folder)], env=env,
                            capture_output=True, text=True)
    if result.returncode != 0:
        log(f"broker {command} failed: {result.stderr.strip()}")
    return result.returncode == 0, time.time() - started


def process_figures(pid):
    rss_kb = 0
    with open(f"/proc/{pid}/status", encoding="utf-8") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                rss_kb = int(line.split()[1])
    return rss_kb, len(os.listdir(f"/proc/{pid}/fd"))


def last_marks(display_log, count=1):
    """The markers of the last contexts the display took in, newest last."""
    marks = []
    pattern = re.compile(r"Received .*?" + re.escape(MARK) + r"(\d+)")
    with open(display_log, encoding="utf-8", errors="replace") as text:
        for line in text:
            if "Received " in line and MARK in line:
                found = pattern.search(line)
                if found:
                    marks.append(int(found.group(1)))
    return marks[-count:]


def count_lines(display_log, needle):
    with open(display_log, encoding="utf-8", errors="replace") as text:
        return sum(1 for line in text if needle in line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--minutes", type=float, default=60)
    parser.add_argument("--build", default=str(ROOT / "build" / "release"))
    parser.add_argument("--folder", default=str(ROOT / "build" / "soak"))
    parser.add_argument("--amqp-port", type=int, default=31440)
    parser.add_argument("--http-port", type=int, default=31450)
    parser.add_argument("--relay-port", type=int, default=31451)
    parser.add_argument("--restart-every", type=float, default=5, help="minutes")
    parser.add_argument("--outage-every", type=float, default=10, help="minutes")
    parser.add_argument("--outage-length", type=float, default=2, help="minutes")
    parser.add_argument("--settle", type=float, default=7, help="minutes at most")
    args = parser.parse_args()

    folder = Path(args.folder).resolve()
    if folder.exists():
        shutil.rmtree(folder)
    (folder / "bin").mkdir(parents=True)
    build = Path(args.build).resolve()
    display_bin = folder / "bin" / "vitrel-display"
    sim_bin = folder / "bin" / "pos-sim"
    shutil.copy2(build / "src" / "vitrel-display", display_bin)
    shutil.copy2(build / "tools" / "pos-sim" / "pos-sim", sim_bin)
    if (build / "src" / "assets").is_dir():
        shutil.copytree(build / "src" / "assets", folder / "bin" / "assets")
    scenario = soak_scenario(folder / "soak.json")
    steps = len(scenario["steps"])

    children = []
    relay = None
    broker_folder = folder / "broker"

    def stop_all():
        for child in reversed(children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(10)
                except subprocess.TimeoutExpired:
                    child.kill()
        if relay:
            relay.shutdown()
        broker("stop", broker_folder, args.amqp_port)

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))
    try:
        ok, took = broker("start", broker_folder, args.amqp_port)
        if not ok:
            return 2
        log(f"broker up on {args.amqp_port} ({took:.0f} s)")

        sim_log = open(folder / "pos-sim.log", "w", encoding="utf-8")
        sim = subprocess.Popen(
            [str(sim_bin), "--port", str(args.http_port), "--amqp-port", str(args.amqp_port),
             "--amqp-user", "vitrel-test", "--amqp-password", "vitrel-test",
             "--amqp-vhost", "vitrel", "--scenario", str(folder / "soak.json"),
             "--images", str(folder / "images"), "--session-timeout", str(SESSION_MINUTES),
             "--token-lifetime", "300"],
            stdout=sim_log, stderr=subprocess.STDOUT)
        children.append(sim)
        sim_url = f"http://127.0.0.1:{args.http_port}"
        for _ in range(100):
            try:
                http_json("GET", sim_url + "/__sim/state")
                break
            except OSError:
                time.sleep(0.2)

        relay = Relay(args.relay_port, args.http_port)
        threading.Thread(target=relay.serve_forever, daemon=True).start()

        # Paired already: the stored payload is what the payloads service gives for the code.
        form = urllib.parse.urlencode({"grant_type": "password", "client_id": "services-cli",
                                       "username": USER, "password": PASSWORD}).encode()
        token = http_json("POST", sim_url + "/realms/master/protocol/openid-connect/token", form,
                          {"Content-Type": "application/x-www-form-urlencoded"})["access_token"]
        payload = http_json("GET", f"{sim_url}/api/v1/payload/{CODE}",
                            headers={"Authorization": "Bearer " + token})
        data = folder / "data"
        data.mkdir()
        (data / "preferences.json").write_text(
            json.dumps({"ServicePayloads.keyPayload": json.dumps(payload)}), encoding="utf-8")
        relay_url = f"http://127.0.0.1:{args.relay_port}"
        (folder / "config.json").write_text(json.dumps({
            "authBaseUrl": relay_url, "payloadsBaseUrl": relay_url, "terminalsBaseUrl": relay_url,
            "serviceAccountUsername": USER, "serviceAccountPassword": PASSWORD,
            "sentryDsn": ""}), encoding="utf-8")

        display_log = folder / "display.log"
        display = subprocess.Popen(
            [str(display_bin), "--config", str(folder / "config.json"), "--data-dir", str(data),
             # Debug level: the "Received" lines of the contexts it took in are read back.
             "--log-level", "debug", "-platform", "offscreen"],
            stdout=subprocess.DEVNULL, stderr=open(display_log, "w", encoding="utf-8"))
        children.append(display)
        log(f"display pid {display.pid}, log {display_log}")

        samples = open(folder / "samples.csv", "w", encoding="utf-8")
        samples.write("minute,rss_kb,fds,relay_calls,relay_503\n")
        start = time.time()
        end = start + args.minutes * 60
        next_restart = start + args.restart_every * 60
        next_outage = start + 3 * 60
        outage_until = 0
        next_sample = start
        at_ten = None
        restarts = outages = 0
        while time.time() < end:
            if display.poll() is not None:
                log(f"display ended with {display.returncode}")
                return 1
            now = time.time()
            if now >= next_sample:
                rss, fds = process_figures(display.pid)
                minute = (now - start) / 60
                samples.write(f"{minute:.1f},{rss},{fds},{relay.calls},{relay.refused}\n")
                samples.flush()
                if at_ten is None and minute >= 10:
                    at_ten = (rss, fds)
                    log(f"10 min: RSS {rss} kB, {fds} fds")
                next_sample += 60
            if outage_until and now >= outage_until:
                relay.outage.clear()
                outage_until = 0
                log("backend back")
            if now >= next_outage and now + args.outage_length * 60 < end:
                relay.outage.set()
                outages += 1
                outage_until = now + args.outage_length * 60
                next_outage += args.outage_every * 60
                log(f"backend outage {outages}: 503 for {args.outage_length:g} min")
            if now >= next_restart and now + 60 < end:
                ok1, down = broker("stop", broker_folder, args.amqp_port)
                ok2, up = broker("start", broker_folder, args.amqp_port)
                restarts += 1
                log(f"broker restart {restarts}: stop {down:.0f} s, start {up:.0f} s"
                    + ("" if ok1 and ok2 else " FAILED"))
                next_restart += args.restart_every * 60
            time.sleep(1)
        relay.outage.clear()

        # Settling: the last failure may have pushed a retry up to its longest wait (5 min).
        settle_start = time.time()
        result = {}
        while True:
            state = http_json("GET", sim_url + "/__sim/state")
            shown = None
            ok_marks = False
            for _ in range(3):
                step = http_json("GET", sim_url + "/__sim/state")["scenario"]["step"]
                time.sleep(0.6)
                marks = last_marks(display_log)
                shown = marks[-1] if marks else None
                now_step = http_json("GET", sim_url + "/__sim/state")["scenario"]["step"]
                if shown is not None and shown in (step, now_step):
                    ok_marks = True
                    break
            displays = state["displays"]
            subscribed = False
            if displays:
                at = displays[0].get("subscribed_at")
                if at:
                    age = time.time() - datetime.fromisoformat(at).timestamp()
                    subscribed = age < SESSION_MINUTES * 60 and displays[0].get("ready", False)
            stored = json.loads((data / "preferences.json").read_text(encoding="utf-8"))
            paired = "ServicePayloads.keyPayload" in stored
            foreign = count_lines(display_log, "Ignore message from other terminal")
            result = {"subscribed": subscribed, "paired": paired and foreign == 0,
                      "newest_context": ok_marks, "shown_step": shown,
                      "subscribed_at": displays[0].get("subscribed_at") if displays else None}
            if all((subscribed, paired, foreign == 0, ok_marks)):
                break
            if time.time() - settle_start > args.settle * 60:
                break
            time.sleep(10)
        settled = time.time() - settle_start
        rss, fds = process_figures(display.pid)
        minutes = (time.time() - start) / 60
        samples.write(f"{minutes:.1f},{rss},{fds},{relay.calls},{relay.refused}\n")
        samples.close()

        # The orderly stop.
        stopped = time.time()
        display.terminate()
        display.wait(10)
        stop_ms = (time.time() - stopped) * 1000

        summary = {
            "minutes": round(minutes, 1), "broker_restarts": restarts, "backend_outages": outages,
            "settled_after_s": round(settled), "checks": result,
            "rss_kb_at_10_min": at_ten[0] if at_ten else None,
            "fds_at_10_min": at_ten[1] if at_ten else None,
            "rss_kb_at_end": rss, "fds_at_end": fds,
            "relay_calls": relay.calls, "relay_503": relay.refused,
            "ignored_old": count_lines(display_log, "Ignore old message"),
            "subscriptions_failed": count_lines(display_log, "Subscription failed"),
            "resubscribed_after_setup": count_lines(display_log, "Queue set up again"),
            "error_lines": count_lines(display_log, "[E]"),
            "exit_status": display.returncode, "exit_ms_after_sigterm": round(stop_ms),
            "scenario_steps": steps,
        }
        (folder / "summary.json").write_text(json.dumps(summary, indent=2), encoding="utf-8")
        print(json.dumps(summary, indent=2), flush=True)
        passed = (result.get("subscribed") and result.get("paired")
                  and result.get("newest_context") and display.returncode == 0)
        log("PASSED" if passed else "FAILED")
        return 0 if passed else 1
    finally:
        stop_all()


if __name__ == "__main__":
    sys.exit(main())
