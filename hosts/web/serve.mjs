// A static web server for the page's folder, for trying the page on this machine (scripts/run --web) and for
// the browser test. It serves the files inside the folder and nothing else, GET and HEAD only, on 127.0.0.1
// unless told otherwise.
//
//   node hosts/web/serve.mjs SITE_DIR [--port=N] [--address=A]
//
// Port 0 (the default) lets the system pick a free port; the addresses that it serves at are printed once it
// listens. Ctrl-C ends it.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

// Each file is served with the type of its name's ending. Browsers insist on some: a module or service worker
// script must be JavaScript, WebAssembly streams only as application/wasm.
const kContentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/vnd.microsoft.icon",
  ".txt": "text/plain; charset=utf-8",
};

// The kinds that compress well; the pictures are compressed already.
const kCompressible = new Set([".html", ".js", ".mjs", ".css", ".wasm", ".webmanifest", ".json", ".svg", ".txt"]);

// The encodings that the server can send, the better first; each works in Node's thread pool, so that the
// server goes on answering meanwhile. Brotli at 9, not its best (11): a tenth larger, in 60 ms instead of
// more than a second for the wasm, which the first load would wait for.
const kEncodings = {
  br: (data, done) => zlib.brotliCompress(data, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9,
              [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
  }, done),
  gzip: (data, done) => zlib.gzip(data, { level: zlib.constants.Z_BEST_COMPRESSION }, done),
};

// Which of kEncodings an Accept-Encoding header takes (RFC 9110: names case-insensitive, "*" for any not
// named, q=0 for none), or null for the file as it is.
function chooseEncoding(header) {
  if (!header) return null;
  const weights = new Map();
  for (const part of header.split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";").map((p) => p.trim());
    if (!name) continue;
    let q = 1;
    for (const param of params) {
      const [key, value] = param.split("=").map((p) => p.trim());
      if (key === "q") q = /^(0(\.[0-9]{0,3})?|1(\.0{0,3})?)$/.test(value ?? "") ? Number(value) : 0;
    }
    weights.set(name, q);
  }
  let best = null, bestQ = 0;
  for (const name of Object.keys(kEncodings)) {
    const q = weights.get(name) ?? weights.get("*") ?? 0;
    if (q > bestQ) [best, bestQ] = [name, q];
  }
  return best;
}

// The compressed copies, by file and encoding: each made once for each version of the file (its size and
// time), as a promise, so that requests that come while it is made wait for the same one.
const compressedCache = new Map();

function compressed(file, stat, encoding) {
  const key = `${file}\0${encoding}`;
  const version = `${stat.size}-${stat.mtimeMs}`;
  const kept = compressedCache.get(key);
  if (kept?.version === version) return kept.data;
  const data = fs.promises.readFile(file).then((raw) => new Promise((resolve, reject) => {
    kEncodings[encoding](raw, (error, result) => (error ? reject(error) : resolve(result)));
  }));
  compressedCache.set(key, { version, data });
  // A failure is not kept: the next request tries again.
  data.catch(() => {
    if (compressedCache.get(key)?.data === data) compressedCache.delete(key);
  });
  return data;
}

function contentType(name) {
  return kContentTypes[path.extname(name).toLowerCase()] ?? "application/octet-stream";
}

function inside(root, file) {
  return file === root || file.startsWith(root + path.sep);
}

// The file under root that urlPath names, or an HTTP status: 400 for a path that is no path, 403 for one that
// leads out of root (also through a symbolic link), 404 for what is not there. A folder stands for its
// index.html.
function resolve(root, urlPath) {
  let name;
  try {
    name = decodeURIComponent(urlPath);
  } catch {
    return 400;
  }
  if (name.includes("\0")) return 400;
  let file = path.resolve(root, "." + path.sep + name);
  if (!inside(root, file)) return 403;
  try {
    file = fs.realpathSync(file);
    if (!inside(root, file)) return 403;
    let stat = fs.statSync(file);
    if (stat.isDirectory()) {
      if (!urlPath.endsWith("/")) return 404;
      file = fs.realpathSync(path.join(file, "index.html"));
      if (!inside(root, file)) return 403;
      stat = fs.statSync(file);
    }
    return stat.isFile() ? file : 404;
  } catch {
    return 404;
  }
}

// An http.Server for the folder root, not yet listening.
export function createSiteServer(root) {
  root = fs.realpathSync(root);
  return http.createServer((request, response) => {
    const refuse = (status, headers = {}) => {
      response.writeHead(status, { "Content-Type": "text/plain; charset=utf-8", ...headers });
      response.end(request.method === "HEAD" ? undefined : `${status} ${http.STATUS_CODES[status]}\n`);
    };
    if (request.method !== "GET" && request.method !== "HEAD") return refuse(405, { Allow: "GET, HEAD" });
    // The path as sent, before any parser takes its dot segments away: those are checked against the folder.
    const urlPath = request.url.split(/[?#]/, 1)[0];
    if (!urlPath.startsWith("/")) return refuse(400);
    const file = resolve(root, urlPath);
    if (typeof file === "number") return refuse(file);

    let stat;
    try {
      stat = fs.statSync(file);
    } catch {
      return refuse(404);
    }
    // Every load asks again (no-cache) and gets a 304 while the file is unchanged: a new build is seen at
    // once, by the page and by its service worker's update check. Each encoding is a representation of its
    // own, with an ETag of its own; Vary tells caches that the request's Accept-Encoding chose it.
    const compressible = kCompressible.has(path.extname(file).toLowerCase());
    const encoding = compressible ? chooseEncoding(request.headers["accept-encoding"]) : null;
    const etag = `"${stat.size.toString(16)}-${Math.trunc(stat.mtimeMs).toString(16)}${encoding ? "-" + encoding : ""}"`;
    const headers = {
      "Content-Type": contentType(file),
      "Cache-Control": "no-cache",
      ETag: etag,
      "Last-Modified": stat.mtime.toUTCString(),
      "X-Content-Type-Options": "nosniff",
      ...(compressible ? { Vary: "Accept-Encoding" } : {}),
    };
    if (request.headers["if-none-match"] === etag) {
      response.writeHead(304, headers).end();
      return;
    }
    if (encoding) {
      compressed(file, stat, encoding).then((body) => {
        response.writeHead(200, { ...headers, "Content-Encoding": encoding, "Content-Length": body.length });
        response.end(request.method === "HEAD" ? undefined : body);
      }, () => refuse(404));
      return;
    }
    response.writeHead(200, { ...headers, "Content-Length": stat.size });
    if (request.method === "HEAD") {
      response.end();
      return;
    }
    fs.createReadStream(file).on("error", () => response.destroy()).pipe(response);
  });
}

// The address as a browser is given it.
export function siteUrl(server) {
  const { address, port } = server.address();
  return `http://${address.includes(":") ? `[${address}]` : address}:${port}/`;
}

// The addresses that a person types to reach a server listening at address and port: that address, or where
// it is every address of this machine (0.0.0.0, ::), each IPv4 address of its network interfaces (interfaces
// as os.networkInterfaces() gives them), then localhost. IPv6 ones are left out: nobody types those.
export function typedUrls({ address, port }, interfaces = os.networkInterfaces()) {
  if (address !== "0.0.0.0" && address !== "::")
    return [`http://${address.includes(":") ? `[${address}]` : address}:${port}/`];
  const urls = new Set();
  for (const list of Object.values(interfaces)) {
    for (const a of list ?? []) {
      if ((a.family === "IPv4" || a.family === 4) && !a.internal) urls.add(`http://${a.address}:${port}/`);
    }
  }
  return [...urls, `http://localhost:${port}/`];
}

// Browsers run the page's service worker, which keeps its offline copy, only for https and this machine.
function isLoopback(address) {
  return /^127\./.test(address) || address === "::1" || address.startsWith("::ffff:127.");
}

const kUsage = "usage: node hosts/web/serve.mjs SITE_DIR [--port=N] [--address=A]";
const kOffline = "The page works offline after its first visit only from https or localhost";

const kHelp = `${kUsage}
Serves the folder SITE_DIR (the web version's page) over http, GET and HEAD only, until Ctrl-C.

  --port=N      the port, from 0 to 65535; 0 (the default) takes a free one
  --address=A   the address to listen on: 127.0.0.1 (the default) serves this machine only;
                0.0.0.0 serves every network of this machine, for a classroom, and prints the
                addresses that students can type
  -h, --help    this text

${kOffline} (127.0.0.1 too):
from another address the page runs, without an offline copy.`;

function usage(message) {
  console.error(`serve.mjs: ${message}\n${kUsage}\n(--help lists the options)`);
  process.exit(2);
}

function main(args) {
  if (args.some((a) => a === "--help" || a === "-h")) {
    console.log(kHelp);
    return;
  }
  let site = null;
  let port = 0;
  let address = "127.0.0.1";
  for (let i = 0; i < args.length; i++) {
    const [option, inline] = args[i].split(/=(.*)/s, 2);
    const value = () => inline ?? (i + 1 < args.length ? args[++i] : usage(`${option} needs a value`));
    if (option === "--port") {
      const text = value();
      port = /^[0-9]{1,5}$/.test(text) ? Number(text) : NaN;
      if (!(port <= 65535)) usage(`--port needs a port number from 0 to 65535, not "${text}"`);
    } else if (option === "--address") {
      address = value();
    } else if (option.startsWith("-") || site !== null) {
      usage(`unknown argument "${args[i]}"`);
    } else {
      site = args[i];
    }
  }
  if (site === null) usage("the site's folder is missing");
  if (!fs.existsSync(path.join(site, "index.html"))) {
    console.error(`serve.mjs: ${site} holds no index.html`);
    process.exit(1);
  }

  const server = createSiteServer(site);
  server.on("error", (error) => {
    const why = { EADDRINUSE: "the port is in use", EACCES: "not allowed",
                  EADDRNOTAVAIL: "no such address here" };
    console.error(`serve.mjs: cannot serve on ${address} port ${port}: ${why[error.code] ?? error.message}`);
    process.exit(1);
  });
  // SIGINT and SIGTERM keep their default: the process ends at once, and the system closes its sockets.
  server.listen(port, address, () => {
    const listening = server.address();
    const urls = typedUrls(listening);
    if (listening.address !== "0.0.0.0" && listening.address !== "::") {
      console.log(`Serving ${site} at ${urls[0]} (Ctrl-C stops it)`);
      if (!isLoopback(listening.address))
        console.log(`${kOffline}: from ${urls[0]} it runs, without an offline copy.`);
      return;
    }
    console.log(`Serving ${site} on every network of this machine (Ctrl-C stops it), at:`);
    for (const url of urls) console.log(`  ${url}`);
    if (urls.length === 1) console.log("This machine has no network but its own: only it can reach the page.");
    else console.log(`${kOffline}: from the other addresses it runs, without an offline copy.`);
  });
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url))
  main(process.argv.slice(2));
