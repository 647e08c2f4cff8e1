// The page's server (hosts/web/serve.mjs) on its command line, without a browser: --help, the addresses it
// prints for a classroom network, and the encodings it sends.
//
//   node tests/hosts/web/serve_test.mjs
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import zlib from "node:zlib";

import { createSiteServer, typedUrls } from "../../../hosts/web/serve.mjs";
import { request } from "./http_request.mjs";

const serveScript = new URL("../../../hosts/web/serve.mjs", import.meta.url).pathname;

const site = fs.mkdtempSync(path.join(os.tmpdir(), "serve-test-"));
fs.writeFileSync(path.join(site, "index.html"), "the page");
process.on("exit", () => fs.rmSync(site, { recursive: true, force: true }));

// serve.mjs with args, started: what it has printed so far, the promise of its exit code, and until(pattern),
// which waits (at most 5 s) for its standard output to match.
function start(args) {
  const child = spawn(process.execPath, [serveScript, ...args], { stdio: ["ignore", "pipe", "pipe"] });
  const r = { child, stdout: "", stderr: "" };
  child.stdout.on("data", (part) => { r.stdout += part; });
  child.stderr.on("data", (part) => { r.stderr += part; });
  r.ended = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  r.until = async (pattern) => {
    for (let i = 0; i < 200 && !pattern.test(r.stdout) && child.exitCode === null; i++)
      await new Promise((resolve) => setTimeout(resolve, 25));
  };
  return r;
}

// serve.mjs with args, to its end (at most 10 s).
async function run(args) {
  const r = start(args);
  const deadline = setTimeout(() => r.child.kill("SIGKILL"), 10_000);
  r.code = await r.ended;
  clearTimeout(deadline);
  return r;
}

// As a browser does, each address of a name is tried in turn: where localhost is ::1 first, a server on
// 0.0.0.0 still answers on 127.0.0.1.
function get(url) {
  return new Promise((resolve, reject) => {
    http.get(url, { autoSelectFamily: true }, (response) => {
      let body = "";
      response.on("data", (part) => { body += part; });
      response.on("end", () => resolve({ status: response.statusCode, body }));
    }).on("error", reject);
  });
}

test("--help lists the options, ends with 0, and wins over any other argument", async () => {
  for (const args of [["--help"], ["-h"], [site, "--port=x", "--help"], ["--bogus", "-h"]]) {
    const r = await run(args);
    assert.equal(r.code, 0, args.join(" "));
    assert.equal(r.stderr, "", args.join(" "));
    for (const text of ["usage: node hosts/web/serve.mjs SITE_DIR", "--port=N", "--address=A", "0.0.0.0",
                        "-h, --help", "offline after its first visit only from https or localhost"])
      assert.ok(r.stdout.includes(text), `${args.join(" ")}: no "${text}" in:\n${r.stdout}`);
  }
  const refused = await run([site, "--bogus"]);
  assert.equal(refused.code, 2);
  assert.match(refused.stderr, /unknown argument "--bogus"[^]*--help lists the options/);
});

test("the addresses to type: on every address, each IPv4 one of the interfaces, then localhost", () => {
  const interfaces = {
    lo: [{ address: "127.0.0.1", family: "IPv4", internal: true },
         { address: "::1", family: "IPv6", internal: true }],
    eth0: [{ address: "192.168.1.20", family: "IPv4", internal: false },
           { address: "fe80::1", family: "IPv6", internal: false }],
    wlan0: [{ address: "10.0.0.7", family: 4, internal: false }],  // as some versions of Node.js give it
    bridge: [{ address: "192.168.1.20", family: "IPv4", internal: false }],
  };
  const cases = [
    ["0.0.0.0", interfaces, ["http://192.168.1.20:8000/", "http://10.0.0.7:8000/", "http://localhost:8000/"]],
    ["::", interfaces, ["http://192.168.1.20:8000/", "http://10.0.0.7:8000/", "http://localhost:8000/"]],
    ["0.0.0.0", { lo: interfaces.lo }, ["http://localhost:8000/"]],
    ["127.0.0.1", interfaces, ["http://127.0.0.1:8000/"]],
    ["192.168.1.20", interfaces, ["http://192.168.1.20:8000/"]],
    ["::1", interfaces, ["http://[::1]:8000/"]],
  ];
  for (const [address, given, expected] of cases)
    assert.deepEqual(typedUrls({ address, port: 8000 }, given), expected, address);
});

test("--address=0.0.0.0 prints this machine's addresses, each of which serves the page", async () => {
  const r = start([site, "--address=0.0.0.0", "--port=0"]);
  try {
    await r.until(/localhost:[0-9]+\/\n[^]*\n/);
    const urls = [...r.stdout.matchAll(/^ {2}(http:\/\/\S+)$/gm)].map((m) => m[1]);
    assert.ok(urls.length > 0, r.stdout + r.stderr);
    const port = Number(new URL(urls.at(-1)).port);
    assert.deepEqual(urls, typedUrls({ address: "0.0.0.0", port }), r.stdout);
    assert.doesNotMatch(r.stdout, /0\.0\.0\.0/, "an address nobody can type");
    assert.match(r.stdout, urls.length > 1 ? /offline after its first visit only from https or localhost/
                                           : /no network but its own/);
    for (const url of urls) {
      const page = await get(url);
      assert.deepEqual([page.status, page.body], [200, "the page"], url);
    }
  } finally {
    r.child.kill("SIGTERM");
  }
});

test("on this machine alone (the default): one address, and no word of offline", async () => {
  const r = start([site, "--port=0"]);
  try {
    await r.until(/\(Ctrl-C stops it\)\n/);
    assert.match(r.stdout, /^Serving \S+ at http:\/\/127\.0\.0\.1:[0-9]+\/ \(Ctrl-C stops it\)\n$/);
  } finally {
    r.child.kill("SIGTERM");
  }
});

test("compressed as Accept-Encoding asks, brotli before gzip; each encoding with its Vary and its ETag", async () => {
  // A program's worth of bytes that compress, and a picture, which is sent as it is.
  const program = Buffer.from(Array.from({ length: 60_000 }, (_, i) => (i * 7) % 251 ^ (i >> 9)));
  fs.writeFileSync(path.join(site, "program.wasm"), program);
  fs.writeFileSync(path.join(site, "picture.png"), program.subarray(0, 1000));
  const server = createSiteServer(site);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };
  try {
    const etags = new Set();
    for (const [accept, want] of [
      [undefined, undefined], ["gzip", "gzip"], ["br", "br"], ["gzip, deflate, br", "br"],
      ["GZIP;q=0.5, br;q=0.4", "gzip"], ["br;q=0, gzip", "gzip"], ["*", "br"], ["*, br;q=0", "gzip"],
      ["identity", undefined], ["gzip;q=0, br;q=0", undefined], ["gzip;q=x", undefined],
      ["compress, deflate", undefined],
    ]) {
      const headers = accept === undefined ? {} : { "Accept-Encoding": accept };
      const r = await request(port, "/program.wasm", { headers });
      const what = `Accept-Encoding ${accept ?? "(none)"}`;
      assert.equal(r.status, 200, what);
      assert.equal(r.headers["content-encoding"], want, what);
      assert.equal(r.headers.vary, "Accept-Encoding", what);
      assert.equal(Number(r.headers["content-length"]), r.body.length, what);
      assert.ok((want ? decode[want](r.body) : r.body).equals(program), what);
      if (want) assert.ok(r.body.length < program.length / 2, what);
      const again = await request(port, "/program.wasm",
                                  { headers: { ...headers, "If-None-Match": r.headers.etag } });
      assert.deepEqual([again.status, again.body.length], [304, 0], what);
      const head = await request(port, "/program.wasm", { method: "HEAD", headers });
      assert.deepEqual([head.status, head.body.length, head.headers["content-encoding"],
                        head.headers["content-length"]], [200, 0, want, r.headers["content-length"]], what);
      etags.add(r.headers.etag);
    }
    assert.equal(etags.size, 3, [...etags].join(" "));
    const picture = await request(port, "/picture.png", { headers: { "Accept-Encoding": "br, gzip" } });
    assert.deepEqual([picture.headers["content-encoding"], picture.headers.vary], [undefined, undefined]);
    assert.ok(picture.body.equals(program.subarray(0, 1000)));
  } finally {
    server.close();
    server.closeAllConnections();
  }
});
