// Recordings in the page, in headless Chromium: a run played in the tab
// is downloaded and replayed on the test machine, checkpoint by checkpoint;
// a recording made on the test machine replays in the tab (#replay) with
// the same one-line report as there, without touching the stored list; a
// file the loader refuses gets the loader's own report on the page.
//
//   node --test tests/web/recordings.test.mjs   (TW_PAGE_DIR, TW_TOOLS_DIR, TW_SOURCE_DIR set)
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { download, playRounds } from "./lib.mjs";
import { browserSuite } from "./suite.mjs";

const toolsDir = process.env.TW_TOOLS_DIR;
const replays = path.join(process.env.TW_SOURCE_DIR, "tests/replays");
const suite = browserSuite("recordings");
const work = suite.work;
const openPage = () => suite.openPage({ width: 1400, height: 950 });

// The recording tool of the test machine, run in folder: its exit code and
// the first line it prints (the report, which names the file as given).
function probe(folder, ...args) {
  const run = spawnSync(path.join(toolsDir, "recording_probe"), args, { cwd: folder, encoding: "utf8" });
  return { status: run.status, report: run.stdout.split("\n")[0] };
}

// A list in the page's storage, from the native program's score file.
async function storeList(page, entries) {
  const file = path.join(work, "stored.scr");
  execFileSync(path.join(toolsDir, "tw_write_score_file"), [file, ...entries.map((e) => e.join("|"))]);
  const stored = fs.readFileSync(file).toString("base64");
  await page.evaluate((b) => localStorage.setItem("tumblewicket/QUORAX.SCR", b), stored);
  return stored;
}
const storedList = (page) => page.evaluate(() => localStorage.getItem("tumblewicket/QUORAX.SCR"));

test("a run played in the tab replays on the test machine with every checkpoint matched", async () => {
  const { page, game, errors } = await openPage();
  await game.open(`${suite.url}?F#test`);
  // The recording carries the list the run found, and the replay's game
  // ranks its score against that list.
  await storeList(page, [[150, "Stored", "01/02/2025"], [3, "Low", "01/02/2025"]]);
  await page.reload();
  await game.open(page.url());
  assert.equal(await page.$eval("#recording", (b) => b.disabled), true, "no game has ended yet");

  await game.waitFor("AnyKey-Continue");
  await game.click(12, 40);
  await game.waitFor("This program is dedicated to my family");
  await game.key("Space");
  await game.enterOnePlayer("Taber");
  const seen = await playRounds(game, "Taber");
  assert.ok(seen.pulledByDigit > 0 && seen.pulledByClick > 0, "doors pulled by keys and by clicks");
  await game.key("Enter");
  await game.waitFor("Stats after game  1");
  await game.key("Enter");
  await game.waitFor("Play again?");

  // A game has ended: the button takes the focus in its turn among the
  // page's buttons and saves the run so far, which has no end yet.
  await page.waitForFunction(() => !document.getElementById("recording").disabled);
  await page.focus("#canvas");
  await game.key("F2");
  await game.key("Tab");
  await game.key("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "recording");
  const sofar = await download(page, "#recording", path.join(work, "so-far"), { press: "Enter" });
  assert.match(sofar.name, /^tumblewicket-\d{8}-\d{4}\.twr$/);
  await page.focus("#canvas");
  await game.key("n");
  await page.waitForSelector("#ended:not([hidden])");
  const whole = await download(page, "#recording", path.join(work, "whole"));
  assert.equal(whole.name, sofar.name);
  assert.deepEqual(whole.bytes.subarray(0, sofar.bytes.length), sofar.bytes, "the run so far is the start of the whole run");

  const cut = probe(path.join(work, "so-far"), "replay", sofar.name);
  assert.equal(cut.status, 106, cut.report);
  assert.match(cut.report, /: the recording was cut here, at record \d+ of \d+, .*; every checkpoint before matched$/);
  const full = probe(path.join(work, "whole"), "replay", whole.name);
  assert.equal(full.status, 0, full.report);
  assert.match(full.report, /: every one of \d+ checkpoints matched; the run ended with exit code 0, as recorded$/);
  assert.deepEqual(errors, []);
  await page.close();
});

// The replay page, up to where it takes a file.
async function openReplay(page, letters) {
  await page.goto(`${suite.url}${letters}#replay&test`);
  await page.waitForFunction(() => !document.getElementById("loadrecording").disabled);
}
const status = (page) => page.$eval("#status", (e) => e.textContent);

test("the catalog's recordings replay in the tab with the test machine's reports, after files the loader refuses", async () => {
  const { page, game, errors } = await openPage();
  await openReplay(page, "?f");
  const stored = await storeList(page, [[40, "Kept", "03/04/2025"]]);
  await page.reload();
  await openReplay(page, "?f");
  assert.deepEqual(await page.$$eval("#download, #loadbutton, #recording", (b) => b.map((e) => e.hidden)), [true, true, true],
    "the score file's buttons and the recording's give way to the loader");

  // Each refused file gets the line the loader gives it on the test
  // machine, and the page waits for the next.
  const good = fs.readFileSync(path.join(replays, "one-person.twr"));
  const flipped = Buffer.from(good);
  flipped[flipped.length >> 1] ^= 0x20;
  const newer = Buffer.from(good);
  newer[8] = 9;
  for (const [name, bytes] of [
    ["damaged.twr", flipped],
    ["cut-in-header.twr", good.subarray(0, 40)],
    ["newer.twr", newer],
    ["QUORAX.SCR", Buffer.alloc(240, 7)],
  ]) {
    fs.writeFileSync(path.join(work, name), bytes);
    const loader = probe(work, "info", name);
    assert.notEqual(loader.status, 0, loader.report);
    await (await page.$("#recordingfile")).uploadFile(path.join(work, name));
    await page.waitForFunction((n) => document.getElementById("status").textContent.startsWith(`${n}: `), {}, name);
    assert.equal(await status(page), loader.report);
    await page.waitForFunction(() => !document.getElementById("loadrecording").disabled);
  }

  // Then every game of the catalog, one after the other.
  const catalog = fs.readdirSync(replays).filter((f) => f.endsWith(".twr")).sort();
  assert.ok(catalog.includes("one-person.twr"), catalog.join(" "));
  for (const [i, name] of catalog.entries()) {
    if (i > 0) {
      await Promise.all([page.waitForNavigation(), page.click("#again")]);  // "Load another recording"
      await page.waitForFunction(() => !document.getElementById("loadrecording").disabled);
    }
    await (await page.$("#recordingfile")).uploadFile(path.join(replays, name));
    await page.waitForSelector("#ended:not([hidden])", { timeout: 120000 });
    const terminal = probe(replays, "replay", name);
    assert.equal(terminal.status, 0, terminal.report);
    assert.equal(await page.$eval("#report", (e) => e.textContent), terminal.report);
    if (name === "one-person.twr")
      assert.ok((await game.text()).includes("Thanks you for playing Tumblewicket!"), "the canvas ends on the recorded run's last screen");
  }
  assert.equal(await storedList(page), stored, "the stored list is as it was");
  assert.deepEqual(errors, []);
  await page.close();
});

test("Esc leaves a replay at the recorded pace with the report of where", async () => {
  const { page, errors } = await openPage();
  await openReplay(page, "");
  await (await page.$("#recordingfile")).uploadFile(path.join(replays, "one-person.twr"));
  // The catalog's players answer within moments, but the run still takes
  // longer than a key takes to come.
  await page.waitForFunction(() => tumblewicketTest.frames().first !== null);
  await page.keyboard.press("Escape");
  await page.waitForSelector("#ended:not([hidden])");
  assert.match(await page.$eval("#report", (e) => e.textContent), /^one-person\.twr: left with Esc at record \d+ of \d+, /);
  assert.deepEqual(errors, []);
  await page.close();
});
