-- Store density per market and UTC day. A NULL density means the day was not
-- calibrated against the US store and the default was used.
CREATE TABLE market_density (
  store       TEXT    NOT NULL CHECK (store IN ('apple', 'google')),
  country     TEXT    NOT NULL CHECK (length(country) = 2),
  day         TEXT    NOT NULL CHECK (length(day) = 10),
  density     REAL    CHECK (density IS NULL OR (density > 0 AND density <= 1)),
  shared_apps INTEGER NOT NULL DEFAULT 0 CHECK (shared_apps >= 0),
  computed_at INTEGER NOT NULL,
  PRIMARY KEY (store, country, day)
);
