// The page's files for play without the network. Each build has its own
// cache, named by the build's stamp and filled whole before the build is
// used; a page is served from its own build's cache only, so the files of
// two builds never mix. The cache of the build before stays (a page of it
// may still be loading); older ones go.
"use strict";

const Build = "@TW_BUILD@";
const Prefix = "tumblewicket-";
const Current = Prefix + Build;
const Builds = "tumblewicket/builds";  // which build was current before
const Files = ["index.html", "page.js?v=" + Build, "join.js?v=" + Build, "tumblewicket.js?v=" + Build, "tumblewicket.wasm?v=" + Build,
               "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(Files.map((file) => fetch(file, { cache: "reload" })));
    const missing = responses.findIndex((r) => !r.ok);
    if (missing >= 0) throw new Error(`${Files[missing]}: ${responses[missing].status}`);
    // The server may hold a newer build than this worker by now.
    if (!(await responses[0].clone().text()).includes(`content="${Build}"`)) throw new Error("the server has another build");
    const cache = await caches.open(Current);
    await Promise.all(responses.map((r, i) => cache.put(Files[i], r)));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const builds = await caches.open(Builds);
    const before = await builds.match("current");
    const previous = before ? await before.text() : "";
    for (const name of await caches.keys())
      if (name.startsWith(Prefix) && name !== Current && name !== previous) await caches.delete(name);
    await builds.put("current", new Response(Current));
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    // A page (with the game's letters in its address, or none) is this
    // build's index.html; a file named with a build comes from that build.
    const stamp = url.searchParams.get("v");
    const cacheName = stamp ? Prefix + stamp : Current;
    const hit = await caches.match(request.mode === "navigate" ? "index.html" : request, { cacheName });
    return hit || fetch(request);
  })());
});
