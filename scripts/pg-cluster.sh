#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: initdb into DIR/data, no TCP (listen_addresses=''),
# the unix socket in DIR itself, fsync off, and a login role "servicedesk" that may create databases.
# With --fsync the server writes durably as an installed one does (fsync, synchronous_commit and
# full_page_writes at their defaults): for measurements. Other settings keep their defaults.
# As root the cluster belongs to the unprivileged "postgres" user (or "nobody" without it).
#   scripts/pg-cluster.sh start DIR [PORT] [--fsync] [--tcp]   (PORT names the socket file; default 54329)
#   scripts/pg-cluster.sh stop DIR
# Clients connect with host=DIR port=PORT user=servicedesk. Exits 3 when the PostgreSQL server
# programs are not installed. With --tcp it also listens on 127.0.0.1:PORT, for clients without unix
# sockets (the Windows test programs under wine).
set -euo pipefail

durable=no
listen=""
positional=()
for arg in "$@"; do
    case $arg in
    --fsync) durable=yes ;;
    --tcp) listen=127.0.0.1 ;;
    *) positional+=("$arg") ;;
    esac
done
command=${positional[0]:-}
dir=${positional[1]:-}
port=${positional[2]:-54329}
[[ ( $command == start || $command == stop ) && -n $dir ]] || {
    echo "usage: $0 start|stop DIR [PORT] [--fsync] [--tcp]" >&2
    exit 2
}

bindir=""
for candidate in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    if [[ -x $candidate/initdb && -x $candidate/pg_ctl ]]; then
        bindir=$candidate
        break
    fi
done
if [[ -z $bindir ]] && command -v pg_ctl >/dev/null && command -v initdb >/dev/null; then
    bindir=$(dirname "$(command -v pg_ctl)")
fi

owner=""
if [[ $(id -u) -eq 0 ]]; then
    owner=postgres
    id -u postgres >/dev/null 2>&1 || owner=nobody
fi
as_owner() {
    if [[ -n $owner ]]; then
        # runuser keeps no root privileges; the cluster's files belong to $owner.
        runuser -u "$owner" -- "$@"
    else
        "$@"
    fi
}

if [[ $command == stop ]]; then
    if [[ -n $bindir && -f $dir/data/postmaster.pid ]]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    exit 0
fi

if [[ -z $bindir ]]; then
    echo "PostgreSQL server programs (postgresql-15) are not installed" >&2
    exit 3
fi

# A cluster left by an interrupted run is replaced.
if [[ -f $dir/data/postmaster.pid ]]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
fi
rm -rf "$dir"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
[[ -n $owner ]] && chown "$owner" "$dir"
chmod 700 "$dir"

as_owner "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
    >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    exit 1
}
cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '$listen'
unix_socket_directories = '$dir'
port = $port
max_connections = 200
CONF
if [[ $durable == no ]]; then
    cat >>"$dir/data/postgresql.conf" <<CONF
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
fi
as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null || {
    cat "$dir/server.log" >&2
    exit 1
}
"$bindir/psql" -X -q -h "$dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE servicedesk LOGIN CREATEDB" \
    -c "CREATE DATABASE servicedesk OWNER servicedesk TEMPLATE template0 ENCODING 'UTF8'" >/dev/null
