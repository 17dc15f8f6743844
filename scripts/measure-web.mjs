#!/usr/bin/env node
// The web page's figures: the size of its files (raw and gzipped; the
// service worker, the manifest and its icons included), the time from load
// to the first frame (online, and offline from the service worker's cache
// after a first visit), the page's CPU during the title animation and at a
// still prompt (Chromium's TaskDuration over wall time) on a desktop and on
// a phone (Pixel 5 emulation), and the work of each animation frame during
// the title and a dice roll.
//
//   node scripts/measure-web.mjs PAGE-DIR     (e.g. build-test/web/page)
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { KnownDevices } from "puppeteer-core";
import { Game, launch, serve } from "../tests/web/lib.mjs";

const pageDir = path.resolve(process.argv[2] || "build-web/page");
const Loads = 5, WindowMs = 5000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const round = (x, digits = 2) => Number(x.toFixed(digits));
function quantile(values, q) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.floor(q * v.length))] : NaN;
}

console.log("Files of the page:");
let raw = 0, gz = 0;
for (const name of fs.readdirSync(pageDir).sort()) {
  const data = fs.readFileSync(path.join(pageDir, name));
  const packed = zlib.gzipSync(data, { level: 9 }).length;
  raw += data.length;
  gz += packed;
  console.log(`  ${name.padEnd(20)} ${String(data.length).padStart(8)} bytes, gzip -9 ${String(packed).padStart(7)}`);
}
console.log(`  ${"total".padEnd(20)} ${String(raw).padStart(8)} bytes, gzip -9 ${String(gz).padStart(7)}`);

const server = await serve(pageDir);
const chromium = await launch();

async function cpuOver(page, ms) {
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  const metric = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    const get = (n) => metrics.find((m) => m.name === n).value;
    return { task: get("TaskDuration"), script: get("ScriptDuration"), at: get("Timestamp") };
  };
  const a = await metric();
  await sleep(ms);
  const b = await metric();
  await cdp.detach();
  const wall = b.at - a.at;
  return { task: (b.task - a.task) / wall, script: (b.script - a.script) / wall, wallS: wall };
}

async function frameWork(page, from, to) {
  const work = await page.evaluate(() => tumblewicketTest.frames().work);
  const inside = work.filter(([t]) => t >= from && t < to);
  const durations = inside.map(([, d]) => d);
  const gaps = inside.slice(1).map(([t], i) => t - inside[i][0]);
  return { frames: inside.length, p50: quantile(durations, 0.5), p95: quantile(durations, 0.95), max: Math.max(...durations),
           gapP50: quantile(gaps, 0.5), gapMax: Math.max(...gaps) };
}
const show = (f) => `${f.frames} frames; work per frame p50 ${round(f.p50, 3)} ms, p95 ${round(f.p95, 3)} ms, max ${round(f.max, 3)} ms; ` +
  `frame interval p50 ${round(f.gapP50, 1)} ms, max ${round(f.gapMax, 1)} ms`;

// Each load in a fresh context (no cache, no service worker yet).
const firsts = [];
for (let i = 0; i < Loads; ++i) {
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  await new Game(page).open(`${server.url}#test`);
  firsts.push(await page.evaluate(() => tumblewicketTest.frames().first));
  await context.close();
}
console.log(`Load to first frame (${Loads} first visits, local server): median ${round(quantile(firsts, 0.5), 1)} ms, ` +
  `max ${round(Math.max(...firsts), 1)} ms`);

// After one visit, with the network off: the page from the worker's cache.
{
  const context = await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  await new Game(page).open(`${server.url}#test`);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
  await page.setOfflineMode(true);
  const offline = [];
  for (let i = 0; i < Loads; ++i) {
    await page.reload();
    await new Game(page).open(page.url());
    offline.push(await page.evaluate(() => tumblewicketTest.frames().first));
  }
  console.log(`Load to first frame offline (${Loads} reloads from the service worker's cache): ` +
    `median ${round(quantile(offline, 0.5), 1)} ms, max ${round(Math.max(...offline), 1)} ms`);
  await context.close();
}

const page = await chromium.browser.newPage();
const game = new Game(page);
game.timeoutMs = 120000;
await game.open(`${server.url}#test`);
const t0 = await page.evaluate(() => performance.now());
await sleep(500);
const title = await cpuOver(page, WindowMs);
console.log(`CPU during the title animation: TaskDuration ${round(100 * title.task, 1)} % of ${round(title.wallS, 1)} s, ` +
  `ScriptDuration ${round(100 * title.script, 1)} %`);
const titleFrames = await frameWork(page, t0 + 500, t0 + 500 + WindowMs);
console.log(`  title animation: ${show(titleFrames)}`);

await game.passShowScreens();
await game.enterOnePlayer("Measure");
await game.waitFor("Press ◄┘ to roll!");
await sleep(1000);
const prompt = await cpuOver(page, WindowMs);
console.log(`CPU at the roll prompt: TaskDuration ${round(100 * prompt.task, 2)} % of ${round(prompt.wallS, 1)} s, ` +
  `ScriptDuration ${round(100 * prompt.script, 2)} %`);

const r0 = await page.evaluate(() => performance.now());
await game.key("Enter");
await game.waitFor("◄┘-Done ←→↑↓-Select");
const r1 = await page.evaluate(() => performance.now());
console.log(`  dice roll (${round(r1 - r0, 0)} ms): ${show(await frameWork(page, r0, r1))}`);

// A phone: the roll prompt reached by taps and its keyboard, then still.
{
  const phone = await chromium.browser.newPage();
  await phone.emulate(KnownDevices["Pixel 5"]);
  const g = new Game(phone);
  g.timeoutMs = 120000;
  await g.open(`${server.url}#test`);
  await g.passShowScreens({ taps: true });
  await g.waitFor(" 1:");
  await g.atPrompt();
  for (const ch of "Measure") await phone.keyboard.sendCharacter(ch);
  await phone.keyboard.press("Enter");
  await g.waitFor(" 2:");
  await phone.keyboard.press("Enter");
  const question = await g.waitFor("Play against the PC?");
  const row = question.rows.findIndex((r) => r.includes("Yes  No"));
  await g.tap(row + 1, question.rows[row].indexOf("No") + 1);
  await g.waitFor("Press ◄┘ to roll!");
  await sleep(1000);
  const still = await cpuOver(phone, WindowMs);
  console.log(`CPU at the roll prompt on a phone (Pixel 5): TaskDuration ${round(100 * still.task, 2)} % of ${round(still.wallS, 1)} s, ` +
    `ScriptDuration ${round(100 * still.script, 2)} %`);
  await phone.close();
}

await chromium.close();
server.close();
