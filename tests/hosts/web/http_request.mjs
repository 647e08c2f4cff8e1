// One HTTP request to 127.0.0.1 exactly as given (no URL parser takes its dot segments away): its status,
// headers and body. For the server's tests and the browser tests alike.
import http from "node:http";

export function request(port, urlPath, { method = "GET", headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const r = http.request({ host: "127.0.0.1", port, path: urlPath, method, headers }, (response) => {
      const parts = [];
      response.on("data", (part) => parts.push(part));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(parts) }));
    });
    r.on("error", reject);
    r.end();
  });
}
