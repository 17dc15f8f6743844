#!/usr/bin/env node
// The web page's figures: the size of its files (raw and gzipped), the time
// from load to the first frame, the page's CPU during the title animation
// and at a still prompt (Chromium's TaskDuration over wall time), and the
// work of each animation frame during the title and a dice roll.
//
//   node scripts/measure-web.mjs PAGE-DIR     (e.g. build-test/web/page)
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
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

const firsts = [];
for (let i = 0; i < Loads; ++i) {
  const page = await chromium.browser.newPage();
  await new Game(page).open(`${server.url}#test`);
  firsts.push(await page.evaluate(() => tumblewicketTest.frames().first));
  await page.close();
}
console.log(`Load to first frame (${Loads} loads, local server): median ${round(quantile(firsts, 0.5), 1)} ms, ` +
  `max ${round(Math.max(...firsts), 1)} ms`);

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

await game.waitFor("AnyKey-Continue");
await game.key("Space");
await game.waitFor("This program is dedicated to my family");
await game.key("Space");
await game.waitFor(" 1:");
await game.type("Measure");
await game.key("Enter");
await game.waitFor(" 2:");
await game.key("Enter");
await game.waitFor("Play against the PC?");
await game.key("n");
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

await chromium.close();
server.close();
