// The page's server (hosts/web/serve.mjs) without a browser: the types it gives the page's files, the paths
// out of its folder that it refuses, and its command line as scripts/run --web starts it.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import zlib from "node:zlib";

import { request, serve, site, startedForTests, temporaryFolder, within } from "./harness.mjs";

const serveScript = new URL("../../../../hosts/web/serve.mjs", import.meta.url).pathname;

// What each kind of the page's files must be served as, for the browser to take it.
const kExpectedTypes = {
  ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json", ".png": "image/png",
};

describe("the server", () => {
  const served = startedForTests(() => serve(site));

  test("serves every file of the page's folder with its type", async () => {
    const names = fs.readdirSync(site);
    assert.ok(names.includes("index.html"), `${site} holds no page: build the web preset`);
    for (const name of names) {
      const r = await request(served.port, "/" + name);
      const type = (r.headers["content-type"] ?? "").split(";")[0];
      assert.equal(`${name} ${r.status} ${type}`, `${name} 200 ${kExpectedTypes[path.extname(name)]}`);
      assert.ok(r.body.equals(fs.readFileSync(path.join(site, name))), `${name}: another body`);
    }
  });

  // serve_test.mjs (beside this folder) has the other encodings.
  test("sends each of the page's files as a browser asks for it: brotli, the pictures as they are", async () => {
    const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync };
    for (const name of fs.readdirSync(site)) {
      const r = await request(served.port, "/" + name, { headers: { "Accept-Encoding": "gzip, deflate, br" } });
      const want = name.endsWith(".png") ? undefined : "br";
      const encoding = r.headers["content-encoding"];
      assert.equal(`${name} ${r.status} ${encoding} ${r.headers.vary}`,
                   `${name} 200 ${want} ${want ? "Accept-Encoding" : undefined}`);
      assert.equal(Number(r.headers["content-length"]), r.body.length, name);
      assert.ok((encoding ? decode[encoding](r.body) : r.body).equals(fs.readFileSync(path.join(site, name))),
                `${name}: another body`);
    }
  });

  // Always asked again, and a 304 while unchanged: so the service worker's update check sees a new build.
  test("has the files revalidated at every load: no-cache, and 304 while unchanged", async () => {
    const first = await request(served.port, "/service_worker.js");
    const again = await request(served.port, "/service_worker.js",
                                { headers: { "If-None-Match": first.headers.etag } });
    assert.equal(first.headers["cache-control"], "no-cache");
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
  });

  test("gives HEAD the headers alone, and refuses POST", async () => {
    const head = await request(served.port, "/", { method: "HEAD" });
    const post = await request(served.port, "/", { method: "POST" });
    assert.equal(head.status, 200);
    assert.equal(head.body.length, 0);
    assert.ok(Number(head.headers["content-length"]) > 0);
    assert.equal(post.status, 405);
  });
});

// A folder beside a secret, with links out of it and subfolders: nothing outside may come through.
describe("the server's folder", () => {
  const served = startedForTests(async () => {
    const fixture = temporaryFolder("vorti-serve-");
    const root = path.join(fixture.dir, "site");
    fs.mkdirSync(path.join(root, "sub"), { recursive: true });
    fs.mkdirSync(path.join(root, "out"));
    fs.writeFileSync(path.join(root, "index.html"), "index");
    fs.writeFileSync(path.join(root, "sub", "index.html"), "sub");
    fs.writeFileSync(path.join(fixture.dir, "secret.txt"), "secret");
    fs.symlinkSync(path.join(fixture.dir, "secret.txt"), path.join(root, "link.txt"));
    // A sibling whose name begins with the folder's: inside it by the name's letters, not by its path.
    fs.mkdirSync(path.join(fixture.dir, "site2"));
    fs.writeFileSync(path.join(fixture.dir, "site2", "secret.txt"), "secret beside");
    fs.symlinkSync(path.join(fixture.dir, "site2", "secret.txt"), path.join(root, "beside.txt"));
    fs.symlinkSync(path.join(fixture.dir, "secret.txt"), path.join(root, "out", "index.html"));
    const server = await serve(root).catch((error) => {
      fixture.remove();
      throw error;
    });
    return {
      port: server.port,
      stop: async () => {
        await server.stop();
        fixture.remove();
      },
    };
  });

  for (const [urlPath, statuses] of [
    ["/../secret.txt", [403, 404]],
    ["/../../etc/passwd", [403, 404]],
    ["/%2e%2e/secret.txt", [403, 404]],
    ["/%2E%2E/%2e%2e/etc/passwd", [403, 404]],
    ["/..%2fsecret.txt", [403, 404]],
    ["/sub/..%2f..%2fsecret.txt", [403, 404]],
    ["/link.txt", [403, 404]],
    ["/../site2/secret.txt", [403, 404]],
    ["/%2e%2e/site2/secret.txt", [403, 404]],
    ["/beside.txt", [403, 404]],
    ["/out/", [403, 404]],
    ["/%00", [400]],
    ["/%e0%a4%a", [400]],
    ["/sub", [404]],
    ["/nothing.html", [404]],
  ]) {
    test(`refuses ${urlPath}`, async () => {
      const r = await request(served.port, urlPath);
      assert.ok(statuses.includes(r.status), `${r.status} ${r.body.toString().trim()}`);
      assert.ok(!r.body.toString().includes("secret"), r.body.toString());
    });
  }

  test("gives a folder's address its index.html", async () => {
    assert.equal((await request(served.port, "/")).body.toString(), "index");
    assert.equal((await request(served.port, "/sub/")).body.toString(), "sub");
  });
});

// The server's command line, as scripts/run --web starts it: the address it prints, Ctrl-C (SIGINT) ends it,
// and what it refuses.
function runServer(args) {
  const child = spawn(process.execPath, [serveScript, ...args], { stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  child.stdout.on("data", (part) => { out += part; });
  child.stderr.on("data", (part) => { out += part; });
  const ended = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal, out })));
  const printed = async (pattern) => {
    for (let i = 0; i < 100 && !pattern.test(out) && child.exitCode === null; i++)
      await new Promise((resolve) => setTimeout(resolve, 50));
    return out.match(pattern);
  };
  return { child, ended, printed, get out() { return out; } };
}

describe("serve.mjs", () => {
  test("--port=0 prints the free port it took and serves there; a port in use is refused with exit code 1; " +
       "Ctrl-C (SIGINT) ends it", async () => {
    const run = runServer([site, "--port=0"]);
    try {
      const address = await run.printed(/http:\/\/127\.0\.0\.1:([0-9]+)\//);
      assert.ok(address, run.out);
      const port = Number(address[1]);
      assert.equal((await request(port, "/")).status, 200);
      const busy = await within(runServer([site, `--port=${port}`]).ended, 10_000);
      assert.equal(busy?.code, 1, busy?.out);
      assert.match(busy.out, /in use/);
      run.child.kill("SIGINT");
      const end = await within(run.ended, 5_000);
      assert.equal(end?.signal, "SIGINT", end ? `${end.code} ${end.signal}` : "still running");
      await assert.rejects(request(port, "/"), "nothing serves there any more");
    } finally {
      run.child.kill();
    }
  });

  for (const args of [[site, "--port=65536"], [site, "--port=x"], [site, "--bogus"], []]) {
    test(`${args.slice(1).join(" ") || "without a folder"} is refused with exit code 2`, async () => {
      const r = await within(runServer(args).ended, 10_000);
      assert.equal(r?.code, 2, r?.out);
      assert.match(r.out, /usage:/);
    });
  }
});
