-- The board reads a window of days of many searches at once. The search
-- pages are rebuilt with their small columns before the large `top` text,
-- so a row's day, metrics and result ids sit on its first page and reading
-- them does not touch the overflow pages of `top`; every row keeps its id.
-- A covering index serves the board's history straight from the index, and
-- keywords get an index by project in id order.
CREATE TABLE serp_snapshots_v5 (
  id         INTEGER PRIMARY KEY,
  store      TEXT    NOT NULL CHECK (store IN ('apple', 'google')),
  country    TEXT    NOT NULL CHECK (length(country) = 2),
  phrase     TEXT    NOT NULL COLLATE NOCASE,
  day        TEXT    NOT NULL CHECK (length(day) = 10),
  volume     INTEGER CHECK (volume IS NULL OR volume BETWEEN 0 AND 100),
  difficulty INTEGER CHECK (difficulty IS NULL OR difficulty BETWEEN 0 AND 100),
  checked_at INTEGER NOT NULL,
  result_ids TEXT    NOT NULL CHECK (json_valid(result_ids)),
  top        TEXT    NOT NULL CHECK (json_valid(top)),
  UNIQUE (store, country, phrase, day)
);

INSERT INTO serp_snapshots_v5
  (id, store, country, phrase, day, volume, difficulty, checked_at, result_ids, top)
SELECT id, store, country, phrase, day, volume, difficulty, checked_at, result_ids, top
FROM serp_snapshots ORDER BY id;

DROP TABLE serp_snapshots;
ALTER TABLE serp_snapshots_v5 RENAME TO serp_snapshots;

CREATE INDEX ix_serp_snapshots_points ON serp_snapshots
  (store, country, phrase, day, volume, difficulty, checked_at, result_ids);

CREATE INDEX ix_keywords_project ON keywords (project_id);
