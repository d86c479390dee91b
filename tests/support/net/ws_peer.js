// A WebSocket peer built on the npm "ws" package, for tests and benchmarks of
// the game connection against an implementation that is not ours.
//
//   node ws_peer.js server [--tls CERT KEY] [--bits N]   echo server on "/ws"
//   node ws_peer.js silent                               accepts TCP, never answers
//   node ws_peer.js client URL COUNT INFLIGHT SIZE [WARMUP]  echo round trips, prints rate and CPU
//
// The server prints "port N" first, then one line per event: "session V" (the
// SESSION cookie of a handshake, "-" when none), "extensions V" (what it
// answered in Sec-WebSocket-Extensions), "frame rsv1=B len=N" for every data
// frame the client sent (rsv1=1: the message was compressed), "message T".
// Messages "close|CODE REASON" and "drop|" make it close or vanish; "push|N"
// sends N frames "200|i"; "binary|N" N binary frames; "big|N" one text
// message of N bytes ("300|xxx..."); everything else is echoed.
'use strict';
const http = require('http');
const https = require('https');
const fs = require('fs');
const net = require('net');
const WebSocket = require('ws');

const args = process.argv.slice(2);
const mode = args[0];

function opt(name, count) {
  const i = args.indexOf(name);
  return i < 0 ? null : args.slice(i + 1, i + 1 + count);
}

// Client data frames as they travel on the wire: header bits before inflation.
function watchFrames(socket) {
  let pending = Buffer.alloc(0);
  socket.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    for (;;) {
      if (pending.length < 2) return;
      const b0 = pending[0], b1 = pending[1];
      let len = b1 & 0x7f, off = 2;
      if (len === 126) { if (pending.length < 4) return; len = pending.readUInt16BE(2); off = 4; }
      else if (len === 127) { if (pending.length < 10) return; len = Number(pending.readBigUInt64BE(2)); off = 10; }
      if (b1 & 0x80) off += 4;
      if (pending.length < off + len) return;
      const opcode = b0 & 0x0f;
      if (opcode === 1 || opcode === 2) console.log(`frame rsv1=${(b0 & 0x40) ? 1 : 0} len=${len}`);
      pending = pending.subarray(off + len);
    }
  });
}

function session(req) {
  const cookie = req.headers.cookie || '';
  for (const part of cookie.split(';')) {
    const [k, ...v] = part.trim().split('=');
    if (k === 'SESSION') return v.join('=');
  }
  return '-';
}

if (mode === 'server') {
  const bits = Number((opt('--bits', 1) || ['12'])[0]);
  const tls = opt('--tls', 2);
  const server = tls ? https.createServer({cert: fs.readFileSync(tls[0]), key: fs.readFileSync(tls[1])})
                     : http.createServer();
  const quiet = args.includes('--quiet');
  const wss = new WebSocket.Server({
    server, path: '/ws',
    perMessageDeflate: {serverMaxWindowBits: bits, clientMaxWindowBits: bits, threshold: 10,
                        zlibDeflateOptions: {level: 6}},
  });
  wss.on('headers', (headers) => {
    const ext = headers.find((h) => h.toLowerCase().startsWith('sec-websocket-extensions:'));
    if (!quiet) console.log(`extensions ${ext ? ext.slice(ext.indexOf(':') + 1).trim() : '-'}`);
  });
  wss.on('connection', (ws, req) => {
    if (!quiet) { console.log(`session ${session(req)}`); watchFrames(req.socket); }
    ws.on('message', (data, isBinary) => {
      const text = data.toString();
      if (!quiet) console.log(`message ${text}`);
      if (text.startsWith('close|')) {
        const rest = text.slice(6); const sp = rest.indexOf(' ');
        ws.close(Number(sp < 0 ? rest : rest.slice(0, sp)), sp < 0 ? '' : rest.slice(sp + 1));
      } else if (text === 'drop|') {
        ws.terminate();
      } else if (text.startsWith('binary|')) {
        for (let i = 0; i < Number(text.slice(7)); ++i) ws.send(Buffer.from(`bin ${i}`), {binary: true});
      } else if (text.startsWith('big|')) {
        ws.send('300|'.padEnd(Number(text.slice(4)), 'x'));
      } else if (text.startsWith('push|')) {
        for (let i = 0; i < Number(text.slice(5)); ++i) ws.send(`200|${i}`);
      } else {
        ws.send(text, {binary: isBinary});
      }
    });
  });
  server.listen(0, '127.0.0.1', () => console.log(`port ${server.address().port}`));
} else if (mode === 'silent') {
  const sockets = [];
  const server = net.createServer((s) => { sockets.push(s); console.log('accepted'); });
  server.listen(0, '127.0.0.1', () => console.log(`port ${server.address().port}`));
} else if (mode === 'client') {
  // WARMUP round trips first, unmeasured (the JIT warms up); then COUNT are
  // timed, and the process's CPU time over them is printed beside the rate.
  const [url, countText, inflightText, sizeText, warmupText] = args.slice(1);
  const warmup = Number(warmupText || 0);
  const count = Number(countText) + warmup, inflight = Number(inflightText);
  const payload = 'x'.repeat(Math.max(0, Number(sizeText) - 4));
  const ws = new WebSocket(url, {
    perMessageDeflate: {serverMaxWindowBits: 12, clientMaxWindowBits: 12, threshold: 10,
                        zlibDeflateOptions: {level: 6}},
    headers: {Cookie: 'SESSION=bench'},
  });
  let sent = 0, received = 0, start = process.hrtime.bigint(), cpu = process.cpuUsage();
  ws.on('open', () => {
    if (warmup === 0) { start = process.hrtime.bigint(); cpu = process.cpuUsage(); }
    for (; sent < Math.min(inflight, count); ++sent) ws.send(`100|${payload}`);
  });
  ws.on('message', () => {
    ++received;
    if (received === warmup) { start = process.hrtime.bigint(); cpu = process.cpuUsage(); }
    if (sent < count) { ws.send(`100|${payload}`); ++sent; }
    if (received === count) {
      const seconds = Number(process.hrtime.bigint() - start) / 1e9;
      const used = process.cpuUsage(cpu);
      console.log(`rate ${((count - warmup) / seconds).toFixed(1)} cpu ${((used.user + used.system) / 1e6).toFixed(4)}`);
      ws.close();
    }
  });
  ws.on('error', (e) => { console.log(`error ${e.message}`); process.exit(1); });
} else {
  console.error('usage: ws_peer.js server|silent|client ...');
  process.exit(2);
}
