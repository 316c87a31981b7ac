-- An older configuration whose case table has no RecGUID column.
DROP TABLE toRec;
CREATE TABLE toRec (
    RecID      INTEGER NOT NULL PRIMARY KEY,
    BizID      INTEGER NOT NULL,
    RecYear    INTEGER,
    RecYearNum INTEGER,
    ProcDefID  INTEGER,
    RecDispNum VARCHAR(50)
);
