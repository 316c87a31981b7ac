-- Tables for the table-copy tests.

-- Two primary keys: the table's own and a unique index carrying the primary-key
-- name that files converted from Access use.
CREATE TABLE tbTwoKeys (
    RecID   INTEGER NOT NULL,
    ItemNo  INTEGER NOT NULL,
    Code    VARCHAR(20) NOT NULL,
    Amount  NUMERIC(12,3) DEFAULT 0,
    Note    MEMO,
    PRIMARY KEY (RecID, ItemNo)
);
CREATE UNIQUE INDEX PrimaryKey ON tbTwoKeys (Code);
CREATE INDEX idxTwoKeysNoteCode ON tbTwoKeys (Amount, Code);

INSERT INTO tbTwoKeys (RecID, ItemNo, Code, Amount, Note) VALUES
    (0, 1, 'T-1', 1.5, '模板行'),
    (5, 1, 'C-1', 2.25, 'it''s "quoted" \ 😀'),
    (5, 2, 'C-2', NULL, NULL);

-- Index columns in an order other than the table's.
CREATE TABLE tbOrdered (
    A INTEGER,
    B VARCHAR(10),
    C DATETIME
);
CREATE UNIQUE INDEX idxOrderedCBA ON tbOrdered (C, B, A);
