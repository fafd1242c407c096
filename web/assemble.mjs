// Puts the page together from the built module (the folder of the
// emscripten build), web/page and the plotting library:
//   OUT/index.html with eos.js, eos.wasm, eos.css and its scripts beside it;
//   OUT/eos.html, the same page in one file, the module and every script
//   and style inside it, which opens from file://.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const [moduleDir, out] = process.argv.slice(2);
const web = dirname(fileURLToPath(import.meta.url));
const page = join(web, "page");
const plotly = join(web, "node_modules", "plotly.js-basic-dist-min");

mkdirSync(out, { recursive: true });
const files = {
  "eos.js": join(moduleDir, "eos.js"),
  "eos.wasm": join(moduleDir, "eos.wasm"),
  // The module with its wasm inside, for node and pages of others.
  "eos-single.js": join(moduleDir, "eos_single.js"),
  "eos.css": join(page, "eos.css"),
  "eos-api.js": join(page, "eos-api.js"),
  "app.js": join(page, "app.js"),
  "plotly-basic.min.js": join(plotly, "plotly-basic.min.js"),
  "plotly-LICENSE.txt": join(plotly, "LICENSE"),
  "index.html": join(page, "index.html"),
};
for (const [name, from] of Object.entries(files)) copyFileSync(from, join(out, name));

// Inline scripts may not hold "</script" (it would end the element).
const inlineScript = (text) => text.replace(/<\/script/gi, "<\\/script");
const html = readFileSync(join(page, "index.html"), "utf8");
const sources = { ...files, "eos.js": join(moduleDir, "eos_single.js") };
let single = html.replace(/<link rel="stylesheet" href="([^"]+)">/g,
  (_, name) => `<style>\n${readFileSync(sources[name], "utf8")}</style>`);
single = single.replace(/<script src="([^"]+)"><\/script>/g,
  (_, name) => `<script>\n${inlineScript(readFileSync(sources[name], "utf8"))}\n</script>`);
if (/<(script|link)[^>]+(src|href)="(?!data:)/.test(single)) throw new Error("eos.html still refers to a file");
writeFileSync(join(out, "eos.html"), single);
