#!/usr/bin/env bash
# The shop's database on a PostgreSQL server, with two login roles:
#   the owner (--owner, default shop_owner) owns the database and its tables; the program run once
#     with its settings creates the tables; upgrades, 数据恢复 and dbcompact need it;
#   the clerk (--clerk, default shop) is what the workstations use day to day: it may read, add,
#     change and delete the shop's rows and use their rowid sequences, may only add to and read
#     操作日志, owns nothing and may create nothing.
# Run as the PostgreSQL superuser, twice: first to make the roles and the empty database, then,
# after the program has been started once as the owner, to grant the clerk the tables. Running it
# again later (after an upgrade made new tables) is harmless.
#   sudo -u postgres scripts/shop-server.sh [--database shop] [--owner shop_owner] [--clerk shop]
#                                           [psql connection options, e.g. -h /run/postgresql -p 5432]
# Passwords are not set here: `sudo -u postgres psql -c '\password shop'` (and shop_owner).
set -euo pipefail

database=shop
owner=shop_owner
clerk=shop
psql_options=()
while (($#)); do
    case $1 in
    --database | --owner | --clerk)
        [[ $# -ge 2 ]] || {
            echo "$1 needs a value" >&2
            exit 2
        }
        case $1 in
        --database) database=$2 ;;
        --owner) owner=$2 ;;
        --clerk) clerk=$2 ;;
        esac
        shift 2
        ;;
    --help)
        sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        psql_options+=("$1")
        shift
        ;;
    esac
done
for name in "$database" "$owner" "$clerk"; do
    [[ $name =~ ^[a-z_][a-z0-9_]*$ ]] || {
        echo "names are lower-case letters, digits and _: $name" >&2
        exit 2
    }
done
[[ $owner != "$clerk" ]] || {
    echo "the owner and the clerk must be different roles" >&2
    exit 2
}

run() { # database, then psql arguments
    local db=$1
    shift
    psql -X -q -At "${psql_options[@]}" -d "$db" -v ON_ERROR_STOP=1 "$@"
}

for role in "$owner" "$clerk"; do
    if [[ -z $(run postgres -c "SELECT 1 FROM pg_roles WHERE rolname = '$role'") ]]; then
        run postgres -c "CREATE ROLE $role LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT"
        echo "role $role created (set its password: psql -c '\\password $role')"
    fi
done
if [[ -z $(run postgres -c "SELECT 1 FROM pg_database WHERE datname = '$database'") ]]; then
    run postgres -c "CREATE DATABASE $database OWNER $owner TEMPLATE template0 ENCODING 'UTF8'"
    echo "database $database created, owned by $owner"
fi

# Only the two roles connect; only the owner creates anything.
run "$database" <<SQL
REVOKE ALL ON DATABASE $database FROM PUBLIC;
GRANT CONNECT ON DATABASE $database TO $owner, $clerk;
REVOKE ALL ON SCHEMA public FROM PUBLIC;
GRANT ALL ON SCHEMA public TO $owner;
GRANT USAGE ON SCHEMA public TO $clerk;
ALTER DEFAULT PRIVILEGES FOR ROLE $owner IN SCHEMA public
    GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO $clerk;
ALTER DEFAULT PRIVILEGES FOR ROLE $owner IN SCHEMA public
    GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO $clerk;
SQL

tables=$(run "$database" -c "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")
if [[ $tables -eq 0 ]]; then
    cat <<TEXT
No tables yet: start servicedesk once with 用户=$owner (and its password) in [数据库] so that it
creates them, then run this script again to grant the clerk $clerk the tables.
TEXT
    exit 0
fi

# Tables made before the default privileges (or by another role) are granted here; the audit log
# is only ever added to.
run "$database" <<SQL
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO $clerk;
GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO $clerk;
DO \$\$
BEGIN
    IF to_regclass('public."操作日志"') IS NOT NULL THEN
        REVOKE UPDATE, DELETE, TRUNCATE ON public."操作日志" FROM $clerk;
    END IF;
END
\$\$;
SQL
echo "clerk $clerk granted the $tables tables of $database"
