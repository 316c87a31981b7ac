-- Template tables: empty models of the tables of a report-data file. A new file
-- receives a copy of each (the sheets' own tables are defined with their business).

CREATE TABLE toRec (
    RecID      INTEGER NOT NULL PRIMARY KEY,
    BizID      INTEGER NOT NULL,
    RecYear    INTEGER,
    RecYearNum INTEGER,
    ProcDefID  INTEGER,
    RecGUID    CHAR(32),
    RecDispNum VARCHAR(50)
);

CREATE TABLE toRecAct (
    RecID    INTEGER NOT NULL,
    ActID    INTEGER NOT NULL,
    ActName  VARCHAR(50),
    ActDate  DATETIME,
    UserID   INTEGER,
    PRIMARY KEY (RecID, ActID)
);

CREATE TABLE toRecPub (
    RecID        INTEGER NOT NULL PRIMARY KEY,
    BizAliasName VARCHAR(100),
    AcceptNo     VARCHAR(50)
);

CREATE TABLE toRecImpDoc (
    RecID             INTEGER NOT NULL,
    ImpDocNum         INTEGER NOT NULL,
    ImpDocID          INTEGER DEFAULT 0,
    ImpDocName        VARCHAR(255) NOT NULL,
    ImpDocDescription VARCHAR(240),
    ImpDocCount       INTEGER DEFAULT 1,
    AppendDes         VARCHAR(20),
    ImpDocPages       INTEGER DEFAULT 0,
    DisplayOrder      INTEGER,
    RecordGUID        CHAR(32),
    PartID            INTEGER,
    PRIMARY KEY (RecID, ImpDocNum)
);

CREATE TABLE toRecImpDocPage (
    RecID            INTEGER NOT NULL,
    ImpDocNum        INTEGER NOT NULL,
    ImpDocPage       INTEGER NOT NULL,
    DisplayOrder     INTEGER,
    ImpDocSaveType   INTEGER DEFAULT 0,
    ImpDocStorageLoc VARCHAR(255),
    ImpDocContentID  INTEGER DEFAULT 0,
    PartID           INTEGER,
    PRIMARY KEY (RecID, ImpDocNum, ImpDocPage)
);
CREATE INDEX idxRecImpDocPageContent ON toRecImpDocPage (ImpDocContentID);
