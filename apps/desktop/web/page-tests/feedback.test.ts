import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { frame, LARGE, SMALL, shot, startHarness, type Harness, type Scheme, type Size } from "./browser";
import { toastsSeen } from "./toasts";

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h?.close());

// A 40 x 20 PNG drawn by the page itself.
const pngDataUrl = (page: Page) =>
  page.evaluate(() => {
    const canvas = document.createElement("canvas");
    canvas.width = 40;
    canvas.height = 20;
    const context = canvas.getContext("2d")!;
    context.fillStyle = "#1f3a8a";
    context.fillRect(0, 0, 40, 20);
    return canvas.toDataURL("image/png");
  });

async function openFeedback(size: Size = LARGE, scheme: Scheme = "light") {
  const page = await frame(await h.open("?demo=ready", size, scheme));
  await page.getByRole("button", { name: "Send feedback" }).click();
  const box = page.getByRole("dialog", { name: "Send feedback" });
  await box.waitFor();
  return { page, box };
}

describe("the feedback dialog", () => {
  test("checks the message and address only after a first try, then sends", async () => {
    const { page, box } = await openFeedback();
    const message = box.getByRole("textbox", { name: "What happened?" });
    await message.fill("abcd");
    await box.getByRole("textbox", { name: "Email for a reply (optional)" }).fill("ann@example");
    await expect.poll(() => box.getByRole("alert").count()).toBe(0);
    await box.getByRole("button", { name: "Send feedback" }).click();
    await box.getByText("Add a few words so we can act on it.").waitFor();
    await box.getByText("That email address looks incomplete.").waitFor();
    await message.fill("abcde");
    await expect.poll(() => box.getByText("Add a few words so we can act on it.").count()).toBe(0);
    await box.getByRole("textbox", { name: "Email for a reply (optional)" }).fill("ann@example.com");
    await box.getByRole("button", { name: "Send feedback" }).click();
    await expect.poll(() => toastsSeen(page)).toContain("Feedback sent");
    await box.waitFor({ state: "detached" });
    await page.close();
  });

  test("a capture the program cannot take says so; an idea reads its own labels", async () => {
    const { page, box } = await openFeedback();
    await box.getByRole("radio", { name: "An idea" }).click();
    await box.getByRole("textbox", { name: "What would help?" }).waitFor();
    await box.getByRole("button", { name: "Capture window" }).click();
    await box.getByRole("status").filter({ hasText: "Choose an image instead." }).waitFor();
    await page.close();
  });

  test.each<[Size, Scheme]>([
    [LARGE, "light"],
    [LARGE, "dark"],
    [SMALL, "light"],
    [SMALL, "dark"],
  ])("an attached screenshot is cropped from its source and can be undone (%o, %s)", async (size, scheme) => {
    const { page, box } = await openFeedback(size, scheme);
    await shot(page, `feedback-${scheme}-${size.width}x${size.height}`);
    const image = await pngDataUrl(page);
    const png = Buffer.from(image.split(",")[1], "base64");
    await box.getByLabel("Attach screenshot").setInputFiles({ name: "shot.png", mimeType: "image/png", buffer: png });
    await box.getByRole("img", { name: "Attached screenshot" }).waitFor();
    await box.getByRole("button", { name: "Crop" }).click();
    const crop = box.getByRole("group", { name: "Crop screenshot" });
    await crop.getByRole("slider", { name: "Left edge" }).fill("50");
    await shot(page, `feedback-crop-${scheme}-${size.width}x${size.height}`);
    await crop.getByRole("button", { name: "Apply crop" }).click();
    await box.getByRole("button", { name: "Undo crop" }).waitFor();
    const width = () => box.getByRole("img", { name: "Attached screenshot" }).evaluate((img) => (img as HTMLImageElement).naturalWidth);
    await expect.poll(width).toBe(20);
    await box.getByRole("button", { name: "Undo crop" }).click();
    await expect.poll(width).toBe(40);
    await box.getByRole("button", { name: "Remove screenshot" }).click();
    await box.getByText("Attach a screenshot").waitFor();
    await page.close();
  });

  test("a file that is not an image is refused", async () => {
    const { page, box } = await openFeedback();
    await box.getByLabel("Attach screenshot").setInputFiles({ name: "a.pdf", mimeType: "application/pdf", buffer: Buffer.from("%PDF") });
    await box.getByText("Pick an image file (PNG or JPEG).").waitFor();
    await page.close();
  });
});
