-- Empty database of the 3.0 layout: for now only its version record.

CREATE TABLE UsysVersion (
  ShortName VARCHAR(50) COLLATE NOCASE,
  Version SINGLE,
  Beta SMALLINT,
  BuildDate DATETIME
);
INSERT INTO UsysVersion (ShortName, Version, Beta, BuildDate) VALUES ('KALTO', 3, 10, NULL);
