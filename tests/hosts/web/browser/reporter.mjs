// node:test's reporter for the browser tests, in the lines that scripts/test reads (scripts/lib/report.sh's
// vorti_run_checks): "ok NAME" for each test passed, "FAIL NAME: WHY" for each one failed, what the test
// files print as it comes, and last "web: N passed, N failed". A file that fails outside its tests (not
// loaded, or its process ended) counts as one failure.
import path from "node:path";

const here = path.dirname(new URL(import.meta.url).pathname);
const shortName = (file) => (file ? path.relative(here, file) : "");

export default async function* reporter(source) {
  let passed = 0;
  let failed = 0;
  const suites = new Map();  // "file nesting" -> the suite's name, for the names of its tests
  const nameOf = (data) => {
    const parts = [];
    for (let n = 0; n < data.nesting; n++) {
      const suite = suites.get(`${data.file} ${n}`);
      if (suite) parts.push(suite);
    }
    parts.push(data.name);
    return parts.join(": ");
  };
  for await (const { type, data } of source) {
    switch (type) {
      case "test:start":
        suites.set(`${data.file} ${data.nesting}`, data.name);
        break;
      case "test:stdout":
      case "test:stderr":
        for (const line of data.message.split("\n")) if (line !== "") yield line + "\n";
        break;
      case "test:pass":
        if (data.details.type === "suite" || data.name === data.file) break;
        passed++;
        yield `ok   ${nameOf(data)}\n`;
        break;
      case "test:fail": {
        const error = data.details.error;
        if (data.details.type === "suite" && error?.failureType === "subtestsFailed") break;
        const cause = error?.cause ?? error;
        if (data.name === data.file) {
          // A file that failed outside its tests: not loaded, or its process ended with an error.
          failed++;
          yield `FAIL ${shortName(data.file)}: ${String(cause?.message ?? cause).split("\n")[0]}\n`;
          break;
        }
        failed++;
        const why = String(cause?.message ?? cause).trim().split("\n").slice(0, 12).join(" | ");
        yield `FAIL ${nameOf(data)}: ${why}\n`;
        break;
      }
      case "test:diagnostic":
        if (data.nesting > 0 || !/^(tests|suites|pass|fail|cancelled|skipped|todo|duration_ms) /.test(data.message))
          yield `web: ${data.message}\n`;
        break;
    }
  }
  yield `web: ${passed} passed, ${failed} failed\n`;
}
