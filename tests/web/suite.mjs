// What a browser test file sets up: the page served and Chromium started
// before its tests and both gone after, a work folder of its own, and new
// tabs that gather what their pages report as errors.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before } from "node:test";
import { Game, launch, serve } from "./lib.mjs";

export function browserSuite(name) {
  let server = null, chromium = null;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), `tw-web-${name}-`));
  before(async () => {
    server = await serve(process.env.TW_PAGE_DIR);
    chromium = await launch();
  });
  after(async () => {
    await chromium?.close();
    server?.close();
    fs.rmSync(work, { recursive: true, force: true });
  });
  return {
    work,
    get url() { return server.url; },
    // A tab with a viewport, or a device to emulate.
    async openPage(view) {
      const page = await chromium.browser.newPage();
      const errors = [];
      page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
      page.on("pageerror", (e) => errors.push(e.message));
      if (view.viewport) await page.emulate(view);
      else await page.setViewport(view);
      return { page, game: new Game(page), errors };
    },
  };
}
