#!/usr/bin/env bash
# A private RabbitMQ node for the integration tests and the demo, kept entirely under one
# folder: its data, logs, configuration, Erlang cookie and HOME. It never touches a system-wide
# broker, and every listener of it listens on 127.0.0.1 only: the AMQP port, the node-to-node
# (distribution) port, the command-line tools' distribution ports and its own Erlang port mapper
# (epmd), which is private to the node (a port of its own instead of the shared 4369, so a
# mapper that other nodes started on all interfaces is neither used nor disturbed).
#
#   scripts/broker.sh start|stop|status FOLDER
#   scripts/broker.sh ctl FOLDER ARGS...
#
# start   starts the node in the background unless it already answers, waits until it does,
#         creates the test account (user "vitrel-test", password "vitrel-test", vhost "vitrel",
#         full rights there) and prints the AMQP port.
# stop    stops the node with rabbitmqctl and waits until its process has ended.
# status  prints the AMQP port and exits 0 when the node answers; exits 1 otherwise.
# ctl     runs rabbitmqctl against the node with ARGS (tests use it to look at connections).
#
# Ports: VITREL_BROKER_AMQP_PORT (default: the port the folder's node was started with, else
# 31720), VITREL_BROKER_DIST_PORT (default AMQP + 1) and VITREL_BROKER_EPMD_PORT (default
# AMQP + 9); the command-line tools use AMQP + 2 .. AMQP + 8 for their own distribution ports.
# The node name is derived from the AMQP port, so nodes on different ports can run side by side.
# Fixed ports belong below the kernel's range of ephemeral ports (32768-60999 on Linux): a port
# in that range can be the local end of any outgoing connection at the moment the node binds it.
#
# AMQP over TLS (optional): with VITREL_BROKER_TLS_PORT set, start also listens there with TLS,
# presenting the certificate VITREL_BROKER_TLS_CERT with its key VITREL_BROKER_TLS_KEY (PEM
# files; VITREL_BROKER_TLS_CA names the issuing authorities, default the certificate itself).
# Clients are not asked for certificates.
set -euo pipefail

usage() { echo "usage: $0 start|stop|status FOLDER | ctl FOLDER ARGS..." >&2; exit 2; }
[ $# -ge 2 ] || usage
command="$1"
mkdir -p "$2"
folder="$(cd "$2" && pwd)"
shift 2
[ "$command" = ctl ] || [ $# -eq 0 ] || usage

# A node keeps the port it was started with (remembered in the folder) unless told otherwise.
remembered_port="$(cat "$folder/amqp_port" 2>/dev/null || true)"
amqp_port="${VITREL_BROKER_AMQP_PORT:-${remembered_port:-31720}}"
dist_port="${VITREL_BROKER_DIST_PORT:-$((amqp_port + 1))}"
epmd_port="${VITREL_BROKER_EPMD_PORT:-$((amqp_port + 9))}"
rabbit_bin=/usr/lib/rabbitmq/bin
start_timeout="${VITREL_BROKER_START_TIMEOUT:-150}"

export HOME="$folder/home"
# The command-line tools need a HOME for the Erlang cookie even before the node exists.
mkdir -p "$HOME"
chmod 700 "$HOME"
export ERL_CRASH_DUMP="$folder/erl_crash.dump"
export RABBITMQ_NODENAME="vitrel-test-$amqp_port@localhost"
export RABBITMQ_NODE_IP_ADDRESS=127.0.0.1
export RABBITMQ_NODE_PORT="$amqp_port"
export RABBITMQ_DIST_PORT="$dist_port"
export RABBITMQ_CTL_DIST_PORT_MIN=$((amqp_port + 2))
export RABBITMQ_CTL_DIST_PORT_MAX=$((amqp_port + 8))
# The node's and the tools' Erlang distribution listen on loopback only; the port mapper that
# the node starts (or finds) is this node's own, on its own port, bound to loopback.
export ERL_EPMD_PORT="$epmd_port"
export ERL_EPMD_ADDRESS=127.0.0.1
loopback_dist='-kernel inet_dist_use_interface {127,0,0,1}'
export RABBITMQ_SERVER_ADDITIONAL_ERL_ARGS="$loopback_dist"
export RABBITMQ_CTL_ERL_ARGS="$loopback_dist"
export RABBITMQ_MNESIA_BASE="$folder/mnesia"
export RABBITMQ_LOG_BASE="$folder/log"
export RABBITMQ_CONFIG_FILE="$folder/rabbitmq.conf"
export RABBITMQ_ENABLED_PLUGINS_FILE="$folder/enabled_plugins"
export RABBITMQ_PID_FILE="$folder/rabbitmq.pid"
# The Debian defaults point at /etc/rabbitmq; keep everything here.
export RABBITMQ_CONF_ENV_FILE="$folder/rabbitmq-env.conf"
export RABBITMQ_ADVANCED_CONFIG_FILE="$folder/advanced.config"

ctl() { "$rabbit_bin/rabbitmqctl" -n "$RABBITMQ_NODENAME" "$@"; }
answers() { ctl -q ping >/dev/null 2>&1; }

prepare() {
    mkdir -p "$RABBITMQ_MNESIA_BASE" "$RABBITMQ_LOG_BASE"
    cat >"$RABBITMQ_CONFIG_FILE" <<CONF
listeners.tcp.default = 127.0.0.1:$amqp_port
log.console = false
log.file.level = info
CONF
    if [ -n "${VITREL_BROKER_TLS_PORT:-}" ]; then
        local cert="${VITREL_BROKER_TLS_CERT:?VITREL_BROKER_TLS_CERT is needed with VITREL_BROKER_TLS_PORT}"
        local key="${VITREL_BROKER_TLS_KEY:?VITREL_BROKER_TLS_KEY is needed with VITREL_BROKER_TLS_PORT}"
        cat >>"$RABBITMQ_CONFIG_FILE" <<CONF
listeners.ssl.default = 127.0.0.1:$VITREL_BROKER_TLS_PORT
ssl_options.certfile = $cert
ssl_options.keyfile = $key
ssl_options.cacertfile = ${VITREL_BROKER_TLS_CA:-$cert}
ssl_options.verify = verify_none
ssl_options.fail_if_no_peer_cert = false
CONF
    fi
    echo "[]." >"$RABBITMQ_ENABLED_PLUGINS_FILE"
    : >"$RABBITMQ_CONF_ENV_FILE"
    echo "[]." >"$RABBITMQ_ADVANCED_CONFIG_FILE"
}

create_account() {
    ctl -q add_vhost vitrel >/dev/null 2>&1 || true
    if ! ctl -q list_users 2>/dev/null | grep -q '^vitrel-test\b'; then
        ctl -q add_user vitrel-test vitrel-test >/dev/null
    fi
    ctl -q set_permissions -p vitrel vitrel-test '.*' '.*' '.*' >/dev/null
}

node_log() { echo "$RABBITMQ_LOG_BASE/$RABBITMQ_NODENAME.log"; }

# The reasons the node's log gives for a failed start (from line $1 on), one line each.
boot_failure() {
    local lines
    lines="$(tail -n "+$1" "$(node_log)" 2>/dev/null || true)"
    if grep -q eaddrinuse <<<"$lines"; then
        echo "broker: a port of the node is taken by another socket (eaddrinuse):"
        grep -o 'listen_error,[^ ]*eaddrinuse' <<<"$lines" | sort -u || true
    fi
    grep -o 'reason: .*' <<<"$lines" | sort -u | head -n 5 || true
}

start() {
    if answers; then
        echo "$amqp_port"
        return 0
    fi
    prepare
    echo "$amqp_port" >"$folder/amqp_port"
    local log_from=1
    [ ! -f "$(node_log)" ] || log_from=$(($(wc -l <"$(node_log)") + 1))
    # A plain background process in its own session, so the caller's job control and
    # signals do not reach it; it is stopped with rabbitmqctl only.
    setsid "$rabbit_bin/rabbitmq-server" >"$folder/server.out" 2>&1 </dev/null &
    local server_pid=$!
    local waited=0
    until answers; do
        if ! kill -0 "$server_pid" 2>/dev/null; then
            echo "broker: rabbitmq-server ended while starting; see $folder/server.out and $RABBITMQ_LOG_BASE" >&2
            tail -n 20 "$folder/server.out" >&2 || true
            return 1
        fi
        if [ "$waited" -ge "$start_timeout" ]; then
            echo "broker: no answer after ${start_timeout} s; stopping it" >&2
            stop || true
            return 1
        fi
        sleep 1
        waited=$((waited + 1))
    done
    # The runtime answers before the broker has bound its listeners; a port held by another
    # socket ends the node here, so say which.
    if ! ctl -q await_startup >/dev/null 2>&1; then
        echo "broker: the node stopped while starting; see $RABBITMQ_LOG_BASE" >&2
        boot_failure "$log_from" >&2
        return 1
    fi
    create_account
    echo "$amqp_port"
}

# The node's own port mapper ends with the node (nothing else registers with it).
stop_epmd() {
    epmd -port "$epmd_port" -kill >/dev/null 2>&1 || true
}

stop() {
    if ! answers; then
        stop_epmd
        return 0
    fi
    if [ -f "$RABBITMQ_PID_FILE" ]; then
        ctl -q stop "$RABBITMQ_PID_FILE" >/dev/null
    else
        ctl -q stop >/dev/null
    fi
    stop_epmd
}

status() {
    if answers; then
        echo "$amqp_port"
        return 0
    fi
    return 1
}

case "$command" in
    start) start ;;
    stop) stop ;;
    status) status ;;
    ctl) ctl -q "$@" ;;
    *) usage ;;
esac
