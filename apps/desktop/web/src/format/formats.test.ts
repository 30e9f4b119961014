import { describe, expect, test } from "vitest";
import { parseCsv, toCsv } from "./csv";
import {
  formatCompact,
  formatNumber,
  formatOne,
  formatPercent,
  formatSigned,
  formatSignedPercent,
} from "./numbers";
import { durationText, flagEmoji, rankText, timeAgo, timeLeft } from "./time";

const NOW = Date.parse("2026-03-01T12:00:00Z");
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();

describe("number formats", () => {
  test.each([
    ["formatNumber", formatNumber(1234), "1,234"],
    ["formatNumber −2.5 rounds half up", formatNumber(-2.5), "\u22122"],
    ["formatNumber 2.5", formatNumber(2.5), "3"],
    ["formatNumber missing", formatNumber(null), "\u2013"],
    ["formatNumber not finite", formatNumber(Number.NaN), "\u2013"],
    ["formatOne", formatOne(12.46), "12.5"],
    ["formatOne whole", formatOne(3), "3"],
    ["formatOne fixed", formatOne(3, true), "3.0"],
    ["formatSigned positive", formatSigned(3), "+3"],
    ["formatSigned negative", formatSigned(-2), "\u22122"],
    ["formatSigned zero", formatSigned(0), "0"],
    ["formatSigned −0.4", formatSigned(-0.4), "0"],
    ["formatPercent", formatPercent(42.4), "42%"],
    ["formatPercent decimals", formatPercent(42.45, 1), "42.5%"],
    ["formatSignedPercent", formatSignedPercent(4), "+4%"],
    ["formatSignedPercent missing", formatSignedPercent(undefined), "\u2013"],
    ["formatCompact small", formatCompact(950), "950"],
    ["formatCompact thousands", formatCompact(1234), "1.2K"],
    ["formatCompact millions", formatCompact(15_000_000), "15M"],
    ["formatCompact missing", formatCompact(null), "\u2013"],
  ])("%s", (_name, got, want) => expect(got).toBe(want));
});

describe("time and rank texts", () => {
  test.each([
    ["never", timeAgo(null, NOW), "never"],
    ["44 s", timeAgo(ago(44), NOW), "just now"],
    ["45 s", timeAgo(ago(45), NOW), "1 min ago"],
    ["90 min rounds up", timeAgo(ago(5400), NOW), "2 h ago"],
    ["days", timeAgo(ago(3 * 86400), NOW), "3 d ago"],
    ["timeLeft unknown", timeLeft(null), "estimating\u2026"],
    ["timeLeft under a second", timeLeft(0.2), "1s left"],
    ["timeLeft seconds", timeLeft(42), "42s left"],
    ["timeLeft minutes", timeLeft(150), "3 min left"],
    ["rank missing", rankText(null), "\u2013"],
    ["rank 200", rankText(200), "200"],
    ["rank above 200", rankText(201), "200+"],
    ["flag", flagEmoji("de"), "\u{1F1E9}\u{1F1EA}"],
    ["duration under a minute", durationText(59), "under a minute"],
    ["duration of an hour in minutes", durationText(3600), "about 60 min"],
    ["duration from 90 min in hours", durationText(5400), "about 1.5 h"],
    ["duration rounds hours to a tenth", durationText(6900), "about 1.9 h"],
  ])("%s", (_name, got, want) => expect(got).toBe(want));
});

describe("CSV", () => {
  test.each([
    ["quoted comma and doubled quote", 'a,"b, ""c"""\n', [["a", 'b, "c"']]],
    ["blank lines vanish", "a,b\n\n , \nc,d", [["a", "b"], ["c", "d"]]],
    ["CR LF counts once", "a\r\nb\rc", [["a"], ["b"], ["c"]]],
    ["last row without line end", "x,y", [["x", "y"]]],
    ["line feed inside quotes", '"a\nb",c', [["a\nb", "c"]]],
  ])("parseCsv: %s", (_name, text, rows) => expect(parseCsv(text)).toEqual(rows));

  test("toCsv quotes what needs it and leaves missing cells empty", () => {
    expect(toCsv([["a", 'say "hi"', "x,y", null], ["line\nbreak", 3, undefined]])).toBe(
      'a,"say ""hi""","x,y",\n"line\nbreak",3,',
    );
  });

  test("toCsv and parseCsv round-trip", () => {
    const rows = [["phrase", "note"], ["white noise", 'he said "loud", twice']];
    expect(parseCsv(toCsv(rows))).toEqual(rows);
  });
});
