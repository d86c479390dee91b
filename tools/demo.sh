#!/usr/bin/env bash
# The demo end to end: builds the demo package (content version 1) and its apk,
# lays out the content server's folder for content version 2 (the package plus
# demo/server/update, published with bundler publish), starts the dev server,
# boots the client on a fresh emulated device through the version check, the
# extraction, the remote update and the scripts' start; the scripts then log in
# (the stand-in channel SDK answering by itself, then over HTTP),
# talk to the game and mine servers and end the run. Then it stops the server.
# Exits with the client's status.
#   tools/demo.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
out="$BUILD_DIR/demo"
bundler="$BUILD_DIR/apps/bundler/bundler"
# The client appends to its log: this run's starts afresh.
rm -rf "$out/device" "$out/server" "$out/content-v2" "$out/log.jsonl"
mkdir -p "$out/device" "$out/server"

echo "== building the demo package and demo.apk (content version 1)"
demo/bundles/build.sh "$BUILD_DIR" "$out/package"
./tools/build-apk.sh "$out/package" "$out/demo.apk"

echo "== publishing content version 2 for the content server"
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cp -R demo/bundles/src/. "$staging/"
cp -R demo/server/update/src/. "$staging/"
python3 demo/bundles/make_sounds.py "$staging/sounds"
cp -R "$out/package/assets" "$out/content-v2"
rm -f "$out/content-v2/Android_files.txt"
cp -R demo/server/update/assets/. "$out/content-v2/"
cp -R demo/server/update/assets/Lua64/. "$out/content-v2/Lua32/"
"$bundler" build "$staging" demo/bundles/bundles.json "$out/content-v2" >/dev/null
"$bundler" publish "$out/content-v2" 2 "$out/server/content" Android
mkdir -p "$out/server/check"
cp demo/server/check/check.now "$out/server/check/"

echo "== starting the dev server"
"$BUILD_DIR/apps/devserver/devserver" --check "$out/server/check" --content "$out/server/content" \
  --game 0 --mine 0 >"$out/devserver.log" 2>&1 &
server=$!
stop_server() {
  if kill -0 "$server" 2>/dev/null; then
    kill -TERM "$server"
    wait "$server" || true
  fi
  rm -rf "$staging"
}
trap stop_server EXIT
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^devserver listening on 127.0.0.1 port //p' "$out/devserver.log")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "the dev server did not start" >&2; cat "$out/devserver.log" >&2; exit 1; }
game_port=$(sed -n 's/^game server listening on 127.0.0.1 port //p' "$out/devserver.log")
mine_port=$(sed -n 's/^mine server listening on 127.0.0.1 port //p' "$out/devserver.log")
echo "   check and content servers on 127.0.0.1:$port, game server on :$game_port, mine server on :$mine_port"

echo "== booting demo.apk"
status=0
"$BUILD_DIR/apps/client/client" --package "$out/demo.apk" --device "$out/device" \
  --set "CheckHost=127.0.0.1:$port" --set "ContentUrl=http://127.0.0.1:$port/" \
  --set "GameHost=127.0.0.1:$game_port" --set "MineHost=127.0.0.1:$mine_port" --channel-login succeed \
  --seconds 30 --log-json "$out/log.jsonl" || status=$?
stop_server
trap - EXIT
echo "== demo finished with status $status; log also in $out/log.jsonl"
exit "$status"
