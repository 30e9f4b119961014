// What went wrong with an AI answer that was refused, in words. The engine's
// message lists the first problems its checks found ("… Missing or invalid:
// at /options/1/draft/subtitle: must be at most 30 characters long, found
// 31; …"): the answer schema's validator speaks in JSON paths, the listing
// checks in field names. The page says the first problem it can put into
// words and keeps the message itself for "Details".

const AGAIN = "Try again.";
const SHAPE = `The AI's answer was incomplete or didn't follow the request. ${AGAIN}`;

// The words of a field as a JSON path or a check names it.
const fieldWords: Record<string, string> = {
  title: "title",
  subtitle: "subtitle",
  keywords: "keyword field",
  short_description: "short description",
  description: "description",
  promotional_text: "promotional text",
  caption: "caption",
  captions: "caption",
  name: "event name",
  long_description: "event's long description",
};

function wordsOfField(name: string): string {
  return fieldWords[name] ?? name.replaceAll("_", " ");
}

// The field a JSON path ends at, skipping list positions: "/options/1/draft/subtitle" is the subtitle.
function fieldOfPath(path: string): string {
  const names = path.split("/").filter((part) => part !== "" && !/^\d+$/.test(part));
  return wordsOfField(names[names.length - 1] ?? "answer");
}

const limitText = (field: string, limit: string) => `The AI's draft broke a store limit: the ${field} is longer than ${limit} characters. ${AGAIN}`;

type Reading = (problem: string) => string | null;

const readings: readonly Reading[] = [
  // The validator's length bound on a text.
  (p) => {
    const m = /^(?:at )?(\/\S*): must be at most (\d+) characters long/.exec(p);
    return m ? limitText(fieldOfPath(m[1]), m[2]) : null;
  },
  // The listing checks: "option 2: subtitle is 34 characters (max 30)",
  // "the description is 4001 characters (max 4000)", "caption 3 is over 60 characters".
  (p) => {
    const m = /^(?:option \d+: )?(?:the )?([a-z_. ]+?)(?: \d+)? is (?:\d+ characters \(max (\d+)\)|over (\d+) characters)/.exec(p);
    if (!m) return null;
    const field = m[1].split(".").pop() ?? m[1];
    return limitText(wordsOfField(field.replaceAll(" ", "_")), m[2] ?? m[3]);
  },
  (p) => {
    const m = /^"(.+)" appears \d+ times .*keyword stuffing/.exec(p);
    return m ? `The AI's draft repeats “${m[1]}” so often that stores may treat it as keyword stuffing. ${AGAIN}` : null;
  },
  (p) => {
    const m = /title must keep the brand "(.+)"/.exec(p);
    return m ? `The AI's draft left your brand “${m[1]}” out of the title. ${AGAIN}` : null;
  },
  (p) => {
    const m = /^(?:option \d+: )?"(.+)" is not allowed in the (.+)$/.exec(p);
    return m ? `The AI's draft put “${m[1]}” in the ${m[2]}, which the store doesn't allow. ${AGAIN}` : null;
  },
];

// The problems the message names, in its order.
export function answerProblems(message: string): string[] {
  const at = message.indexOf("Missing or invalid: ");
  if (at < 0) return [];
  return message
    .slice(at + "Missing or invalid: ".length)
    .replace(/(?: \(\+\d+ more\))?\.?$/, "")
    .split("; ")
    .map((p) => p.trim())
    .filter((p) => p !== "");
}

export function aiAnswerText(message: string): string {
  for (const problem of answerProblems(message)) {
    for (const read of readings) {
      const text = read(problem);
      if (text !== null) return text;
    }
  }
  return SHAPE;
}

// An AI run's failure kept as text only (a job's error, a studio run's last
// error, a language that wasn't written): the words to show, and the raw
// text for "Details" where the words replace it.
export function aiRunReason(message: string): { text: string; detail: string | null } {
  const raw = message.trim();
  if (answerProblems(raw).length > 0 || /returned an answer we couldn't use/.test(raw)) return { text: aiAnswerText(raw), detail: raw };
  return { text: raw, detail: null };
}

// What in the AI settings fixes a failure kept as text, from the engine's
// fixed sentences: the model the account can't use, the agent too old for
// it, or an agent that isn't installed, running, signed in or chosen.
export function aiSetupOf(message: string): "model" | "version" | "setup" | null {
  if (/too old for the selected model/i.test(message)) return "version";
  if (/isn't available in your .* account or plan/i.test(message)) return "model";
  if (/isn't installed|isn't running|isn't signed in|No AI provider is set up/i.test(message)) return "setup";
  return null;
}
