// Opens the bid form of the unpriced sample tender (samples/Rohbau_Kita.P83)
// in the pdf.js viewer (with its scripting sandbox) in headless Chromium, types
// unit prices as a user would and checks the totals the form's calculation
// scripts show; then saves the filled form and takes its prices into the tender.
//
// Usage: node viewer_test.mjs PATH/TO/brisolt PATH/TO/Rohbau_Kita.P83
// Fails when the npm packages or Chromium are missing: a machine without its
// tools must not pass the test by leaving it out.

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const chromiumPath = "/usr/bin/chromium";

if (!fs.existsSync(path.join(here, "node_modules", "pdfjs-dist")) ||
    !fs.existsSync(path.join(here, "node_modules", "playwright-core"))) {
  console.error("FAIL: npm packages missing in " + here + " (run scripts/setup.sh)");
  process.exit(1);
}
if (!fs.existsSync(chromiumPath)) {
  console.error("FAIL: " + chromiumPath + " missing (run scripts/setup.sh)");
  process.exit(1);
}
const [brisolt, tender] = process.argv.slice(2);
if (!brisolt || !tender) {
  console.error("Aufruf: node viewer_test.mjs brisolt Rohbau_Kita.P83");
  process.exit(2);
}

const { chromium } = await import("playwright-core");

const work = fs.mkdtempSync(path.join(os.tmpdir(), "brisolt-viewer-"));
const pdfFile = path.join(work, "sample.pdf");
execFileSync(brisolt, ["pdf", tender, pdfFile], { stdio: "inherit" });

// The page, pdf.js and the PDF from one local origin.
const types = { ".html": "text/html", ".mjs": "text/javascript", ".css": "text/css", ".pdf": "application/pdf",
  ".svg": "image/svg+xml", ".png": "image/png", ".map": "application/json" };
const server = http.createServer((req, res) => {
  const url = new URL(req.url, "http://localhost");
  const file = url.pathname === "/sample.pdf" ? pdfFile : path.join(here, path.normalize(url.pathname));
  if (!file.startsWith(here) && file !== pdfFile) {
    res.writeHead(403).end();
    return;
  }
  fs.readFile(file, (err, data) => {
    if (err) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    res.end(data);
  });
});
await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
const port = server.address().port;

const failures = [];
let context;
try {
  context = await chromium.launchPersistentContext(path.join(work, "profile"), {
    executablePath: chromiumPath,
    headless: true,
    viewport: { width: 1000, height: 4800 }, // every page of the sample in view
    args: ["--no-sandbox", "--disable-background-networking", "--disable-component-update", "--no-first-run",
      "--headless", "--disable-gpu"],
  });
  const page = context.pages()[0] || await context.newPage();
  page.on("pageerror", e => failures.push("page error: " + e.message));
  await page.goto(`http://127.0.0.1:${port}/viewer.html?file=/sample.pdf`);
  await page.waitForFunction(() => window.viewerReady === true, null, { timeout: 60000 });

  const field = name => page.locator(`input[name="${name}"]`);

  // Types into a field as a user: click, replace its content key by key at a
  // human pace (each key is checked by the field's keystroke script in the
  // sandbox), then move the focus away, which commits the value.
  async function type(name, text) {
    const f = field(name);
    await f.scrollIntoViewIfNeeded();
    await f.click();
    await page.keyboard.press("Control+A");
    for (let i = 0; i < text.length; ++i) {
      await page.keyboard.type(text[i]);
      await page.waitForFunction(([n, v]) => document.querySelector(`input[name="${n}"]`).value === v,
        [name, text.slice(0, i + 1)], { timeout: 5000 });
    }
    await page.locator("#after").focus();
    await page.waitForTimeout(100);
  }

  // Waits until a field shows the expected text; records a failure otherwise.
  // Every page is rendered, so every field is in the document.
  async function expectShown(name, expected) {
    const f = field(name);
    try {
      await page.waitForFunction(([n, v]) => {
        const e = document.querySelector(`input[name="${n}"]`);
        return e && e.value === v;
      }, [name, expected], { timeout: 10000 });
    } catch (e) {
      const shown = await f.count() ? await f.inputValue() : "<no field>";
      failures.push(`${name}: expected "${expected}", shows "${shown}" (${e.message.split("\n")[0]})`);
    }
  }

  await expectShown("USt_Satz", "19");
  await expectShown("Netto", "");

  // Field numbers follow the positions: EP_3 (provisional without total) and
  // EP_9 (alternative) count nowhere and have no total field.
  const prices = [["EP_1", "2,50"], ["EP_2", "18,40"], ["EP_3", "30"], ["EP_4", "12"], ["EP_5", "9,95"],
    ["EP_6", "48,20"], ["EP_7", "6,15"], ["EP_8", "95"], ["EP_9", "80"], ["EP_10", "1180"]];
  for (const [name, text] of prices)
    await type(name, text);

  const expected = {
    EP_1: "2,50", EP_10: "1.180,00",
    GP_1: "1.125,00", GP_2: "15.088,00", GP_4: "2.520,00", GP_5: "1.840,75", GP_6: "8.796,50",
    GP_7: "1.122,38", GP_8: "9.120,00", GP_10: "14.750,00",
    Summe_1: "16.213,00", Summe_2: "2.520,00", Summe_3: "18.733,00", Summe_4: "11.759,63",
    Summe_5: "23.870,00", Summe_6: "35.629,63",
    Z_Summe_3: "18.733,00", Z_Summe_1: "16.213,00", Z_Summe_2: "2.520,00", Z_Summe_6: "35.629,63",
    Z_Summe_4: "11.759,63", Z_Summe_5: "23.870,00",
    Netto: "54.362,63", USt: "10.328,90", Brutto: "64.691,53",
    // "Übertrag" at the foot of page 1 (range 01 after its sub-range 01.01) and
    // of page 2 (range 02.02 after its first position), each again at the top
    // of the next page.
    Uebertrag_1: "16.213,00", Vortrag_1: "16.213,00", Uebertrag_2: "9.120,00", Vortrag_2: "9.120,00",
  };
  for (const [name, text] of Object.entries(expected))
    await expectShown(name, text);
  for (const name of ["GP_3", "GP_9"])
    if (await field(name).count() !== 0)
      failures.push(name + ": a position that counts nowhere has no total field");

  await type("USt_Satz", "7");
  await expectShown("USt", "3.805,38");
  await expectShown("Brutto", "58.168,01");

  // The bidder saves the filled form; its prices are taken into the tender
  // as typed, each field matched to its position by the OZ it carries.
  const saved = await page.evaluate(async () => {
    const data = await window.viewer.pdfDocument.saveDocument();
    let s = "";
    for (const b of data)
      s += String.fromCharCode(b);
    return btoa(s);
  });
  const filledFile = path.join(work, "ausgefuellt.pdf");
  const pricedFile = path.join(work, "bepreist.X83");
  fs.writeFileSync(filledFile, Buffer.from(saved, "base64"));
  execFileSync(brisolt, ["fill", tender, filledFile, pricedFile], { stdio: ["ignore", "ignore", "inherit"] });
  const tree = JSON.parse(execFileSync(brisolt, ["tree", "--json", pricedFile]).toString());
  const eps = [];
  const walk = items => {
    for (const item of items) {
      if (item.Kind === "gkPosition")
        eps.push(item.EP);
      walk(item.Children || []);
    }
  };
  walk(tree.Items);
  const typed = prices.map(([, text]) => Number(text.replace(",", ".")));
  if (JSON.stringify(eps) !== JSON.stringify(typed))
    failures.push(`prices taken from the saved form: ${JSON.stringify(eps)}, typed: ${JSON.stringify(typed)}`);
} catch (e) {
  failures.push(String(e && e.stack || e));
} finally {
  if (context)
    await context.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

if (failures.length) {
  console.error("FAILED:\n  " + failures.join("\n  "));
  process.exit(1);
}
console.log("OK: bid form totals recomputed in the pdf.js viewer, its saved prices taken into the tender");
