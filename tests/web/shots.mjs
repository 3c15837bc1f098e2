// Screenshots of the page at a phone's and a wide screen's width, for a person to look at:
//   node tests/web/shots.mjs OUT-FOLDER
import path from "node:path";
import { launch, openPage, serveSite } from "./support.mjs";

const out = process.argv[2] || ".";
const site = await serveSite();
const browser = await launch();
for (const [name, width, height] of [["phone", 390, 844], ["desktop", 1440, 900]]) {
  const { page, context } = await openPage(browser, site.url, { width, height });
  await page.getByRole("button", { name: "Explosion", exact: true }).click();
  await page.waitForFunction(() => Number(document.body.dataset.makes) > 1);
  await page.screenshot({ path: path.join(out, `${name}.png`) });
  await page.screenshot({ path: path.join(out, `${name}-full.png`), fullPage: true });
  await context.close();
}
await browser.close();
await site.close();
