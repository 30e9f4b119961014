import { describe, expect, test } from "vitest";
import { cropRect, emailError, fullBox, messageError, normaliseBox, screenshotFileError } from "./feedbackForm";

describe("feedback form", () => {
  test("a message needs five characters", () => {
    expect(messageError(" abcd ")).toBe("Add a few words so we can act on it.");
    expect(messageError("abcde")).toBeNull();
  });

  test.each([
    ["", null],
    ["  ", null],
    ["ann@example.com", null],
    [" ann@mail.example.co ", null],
    ["ann@example", "That email address looks incomplete."],
    ["ann@.com", "That email address looks incomplete."],
    ["ann@example.", "That email address looks incomplete."],
    ["a nn@example.com", "That email address looks incomplete."],
    ["ann@@example.com", "That email address looks incomplete."],
  ])("the reply address %j", (email, error) => {
    expect(emailError(email)).toBe(error);
  });

  test("only images up to 5 MB are attached", () => {
    expect(screenshotFileError({ type: "application/pdf", size: 10 })).toBe("Pick an image file (PNG or JPEG).");
    expect(screenshotFileError({ type: "image/png", size: 6 * 1024 * 1024 })).toBe("Keep screenshots under 5 MB.");
    expect(screenshotFileError({ type: "image/png", size: 5 * 1024 * 1024 })).toBeNull();
  });

  test("a drag either way spans the same box, and a point spans 5 x 5", () => {
    const there = normaliseBox({ left: 20, top: 30, right: 60, bottom: 70 });
    expect(normaliseBox({ left: 60, top: 70, right: 20, bottom: 30 })).toEqual(there);
    expect(normaliseBox({ left: 40, top: 40, right: 40, bottom: 40 })).toEqual({ left: 40, top: 40, right: 45, bottom: 45 });
    expect(normaliseBox({ left: 120, top: -5, right: 99, bottom: 130 })).toEqual({ left: 95, top: 0, right: 100, bottom: 100 });
    expect(normaliseBox(fullBox)).toEqual(fullBox);
  });

  test("the crop rectangle is rounded and never empty", () => {
    expect(cropRect({ left: 10, top: 20, right: 60, bottom: 70 }, 200, 100)).toEqual({ x: 20, y: 20, width: 100, height: 50 });
    expect(cropRect({ left: 50, top: 50, right: 50.1, bottom: 50.1 }, 10, 10)).toEqual({ x: 5, y: 5, width: 1, height: 1 });
  });
});
