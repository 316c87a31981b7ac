-- Configuration database: what a case of each business type consists of.
-- Declared types follow the stored files' column types (sizes in bytes of the code
-- page, numeric precision and scale); the program reads them as column metadata.

CREATE TABLE tcBiz (
    BizID        INTEGER NOT NULL PRIMARY KEY,
    BizName      VARCHAR(100) NOT NULL,
    DisplayOrder INTEGER
);

-- Aliases of a business type; impdocgroupid restricts the required documents to a
-- document group (null: every document type of the business).
CREATE TABLE tcbizalias (
    bizid          INTEGER NOT NULL,
    bizaliasname   VARCHAR(100) NOT NULL,
    impdocgroupid  INTEGER,
    PRIMARY KEY (bizid, bizaliasname)
);

CREATE TABLE tcWFProcDef (
    ProcDefID    INTEGER NOT NULL PRIMARY KEY,
    BizID        INTEGER,
    ProcDefName  VARCHAR(100)
);

-- Business groups offered as a tree by the business selection dialog.
CREATE TABLE tcReceiveGroup (
    GroupID       INTEGER NOT NULL PRIMARY KEY,
    GroupName     VARCHAR(100) NOT NULL,
    SeniorGroupID INTEGER NOT NULL DEFAULT 0,
    DisplayOrder  INTEGER
);

CREATE TABLE tcReceiveGroupBiz (
    GroupID INTEGER NOT NULL,
    BizID   INTEGER NOT NULL,
    PRIMARY KEY (GroupID, BizID)
);

-- The group tree flattened depth first, parents before their children, with the
-- level of each group (1 = top).
CREATE VIEW vcReceiveGroupExpand AS
WITH RECURSIVE tree(GroupID, GroupName, GroupLevel, SortPath) AS (
    SELECT GroupID, GroupName, 1, printf('%08d.%08d', ifnull(DisplayOrder, 0), GroupID)
      FROM tcReceiveGroup
     WHERE ifnull(SeniorGroupID, 0) = 0
    UNION ALL
    SELECT g.GroupID, g.GroupName, t.GroupLevel + 1,
           t.SortPath || '/' || printf('%08d.%08d', ifnull(g.DisplayOrder, 0), g.GroupID)
      FROM tcReceiveGroup g JOIN tree t ON g.SeniorGroupID = t.GroupID
)
SELECT GroupID, GroupName, GroupLevel FROM tree ORDER BY SortPath;

-- The entries of the business selection: every business under each group it belongs
-- to, or under GroupID -1 when it belongs to none, once by its own name and once by
-- each of its aliases (an alias may restrict the required documents). The business's
-- own name comes first, then its aliases by name.
CREATE VIEW vcReceiveGroupBiz AS
WITH names(BizID, BizName, NameOrder) AS (
    SELECT BizID, BizName, 0 FROM tcBiz
    UNION
    SELECT a.bizid, a.bizaliasname, 1 FROM tcbizalias a JOIN tcBiz b ON b.BizID = a.bizid
     WHERE a.bizaliasname <> b.BizName
),
members(GroupID, BizID) AS (
    SELECT GroupID, BizID FROM tcReceiveGroupBiz
    UNION ALL
    SELECT -1, b.BizID FROM tcBiz b
     WHERE NOT EXISTS (SELECT 1 FROM tcReceiveGroupBiz g WHERE g.BizID = b.BizID)
)
SELECT m.GroupID AS GroupID, n.BizID AS BizID, n.BizName AS BizName, b.DisplayOrder AS DisplayOrder
  FROM members m JOIN names n ON n.BizID = m.BizID JOIN tcBiz b ON b.BizID = m.BizID
 ORDER BY b.DisplayOrder, n.BizID, n.NameOrder, n.BizName;

-- Input sheets. InSheetTypeID: 1 and 200 ordinary, 2 versioned, 3 multi-record.
CREATE TABLE tcInSheet (
    InSheetID      INTEGER NOT NULL PRIMARY KEY,
    InSheetName    VARCHAR(100) NOT NULL,
    InSheetTypeID  INTEGER NOT NULL DEFAULT 1,
    InSheetPhyName VARCHAR(50) NOT NULL,
    InSheetOwner   VARCHAR(30) DEFAULT 'dbo',
    DisplayOrder   INTEGER
);

CREATE TABLE tcBizInSheet (
    BizID     INTEGER NOT NULL,
    InSheetID INTEGER NOT NULL,
    PRIMARY KEY (BizID, InSheetID)
);

-- Fields of the input sheets. SourceInFieldID names the field a browse or copy
-- field takes its value from.
CREATE TABLE tcInField (
    InFieldID           INTEGER NOT NULL PRIMARY KEY,
    InSheetID           INTEGER NOT NULL,
    InFieldName         VARCHAR(50) NOT NULL,
    InFieldDescription  VARCHAR(100),
    InFieldTypeID       INTEGER NOT NULL DEFAULT 101,
    InFieldTypeIntInfo  INTEGER,
    InFieldTypeCharInfo VARCHAR(255),
    SeniorInFieldID     INTEGER,
    DataTypeID          INTEGER,
    InFieldProperty     INTEGER,
    InFieldDefault      VARCHAR(255),
    ListTypeContent     MEMO,
    UpdateField         VARCHAR(255),
    AppendOperationInfo MEMO,
    SourceInFieldID     INTEGER,
    DisplayOrder        INTEGER
);

-- Each field with the physical table it lives in: a detail-table field (kinds 102
-- and 116) and the columns of its table (SeniorInFieldID = that field) live in the
-- table named by the sheet's table in capitals, "D" and the detail field's id.
CREATE VIEW vcInFieldTable AS
SELECT f.*,
       CASE WHEN f.InFieldTypeID IN (102, 116) THEN upper(s.InSheetPhyName) || 'D' || f.InFieldID
            WHEN f.SeniorInFieldID IS NOT NULL THEN upper(s.InSheetPhyName) || 'D' || f.SeniorInFieldID
            ELSE s.InSheetPhyName END AS InSheetPhyName,
       s.InSheetOwner AS InSheetOwner
  FROM tcInField f JOIN tcInSheet s ON s.InSheetID = f.InSheetID;

CREATE VIEW vcInField AS
SELECT f.InFieldID, f.InSheetID, f.InFieldName, f.InFieldDescription, f.InFieldTypeID,
       f.InFieldTypeIntInfo, f.InFieldTypeCharInfo, f.SeniorInFieldID, f.DataTypeID,
       f.InFieldProperty, f.InFieldDefault, f.ListTypeContent, f.UpdateField,
       f.AppendOperationInfo, f.SourceInFieldID, f.DisplayOrder,
       f.InSheetPhyName, f.InSheetOwner,
       src.InSheetOwner AS SourceOwner, src.InSheetPhyName AS SourcePhyName,
       src.InSheetID AS SourceSheetID, src.InFieldName AS SourceFieldName,
       src.InFieldTypeID AS SourceFieldTypeID
  FROM vcInFieldTable f LEFT JOIN vcInFieldTable src ON src.InFieldID = f.SourceInFieldID;

-- Stored layouts: colours, the layout stream and a second stream; NewSaveFlag
-- tells how the streams are laid out.
CREATE TABLE tcInSheetDesign (
    InSheetID      INTEGER NOT NULL PRIMARY KEY,
    FormColor      INTEGER,
    FieldBackColor INTEGER,
    FieldForeColor INTEGER,
    Content        LONGBINARY,
    Script         LONGBINARY,
    NewSaveFlag    INTEGER DEFAULT 0
);

CREATE TABLE TcInSheetGroup (
    GroupID       INTEGER NOT NULL PRIMARY KEY,
    GroupName     VARCHAR(100) NOT NULL,
    SeniorGroupID INTEGER,
    DisplayOrder  INTEGER,
    GroupTypeID   INTEGER DEFAULT 0,
    GroupProperty INTEGER DEFAULT 0,
    AddRecordHint VARCHAR(50),
    BizID         INTEGER NOT NULL
);

CREATE TABLE tcInsheetGroupDetail (
    GroupID         INTEGER NOT NULL,
    InSheetID       INTEGER NOT NULL,
    SeniorInFieldID INTEGER,
    Property        INTEGER DEFAULT 0,
    PRIMARY KEY (GroupID, InSheetID)
);

CREATE TABLE TcGroupDisplayField (
    GroupID      INTEGER NOT NULL,
    InFieldID    INTEGER NOT NULL,
    DisplayOrder INTEGER,
    PRIMARY KEY (GroupID, InFieldID)
);

-- Required-document types; DefaultCount 0 or null means 1.
CREATE TABLE tcImpDocType (
    ImpDocID          INTEGER NOT NULL PRIMARY KEY,
    BizID             INTEGER NOT NULL,
    ImpDocName        VARCHAR(255) NOT NULL,
    ImpDocDescription VARCHAR(240),
    DefaultCount      INTEGER,
    AppendDes         VARCHAR(20),
    DisplayOrder      INTEGER
);

CREATE TABLE tcimpdocgroup (
    impdocgroupid   INTEGER NOT NULL PRIMARY KEY,
    impdocgroupname VARCHAR(100) NOT NULL
);

CREATE TABLE tcimpdocgroupdetail (
    impdocgroupid INTEGER NOT NULL,
    impdocid      INTEGER NOT NULL,
    PRIMARY KEY (impdocgroupid, impdocid)
);

-- Print sheets: PrnSheetTypeID 5 is a word-processor template, any other value a
-- banded report layout.
CREATE TABLE tcPrnSheet (
    PrnSheetID       INTEGER NOT NULL PRIMARY KEY,
    PrnSheetName     VARCHAR(100) NOT NULL,
    PrnSheetTypeID   INTEGER NOT NULL DEFAULT 1,
    DefaultPrintName VARCHAR(255),
    BizID            INTEGER NOT NULL,
    InSheetID        INTEGER,
    DisplayOrder     INTEGER
);

CREATE TABLE tcPrnSheetDesign (
    PrnSheetID INTEGER NOT NULL PRIMARY KEY,
    FormTag    VARCHAR(20),
    Content    LONGBINARY,
    InSheetIDs VARCHAR(255),
    Property   INTEGER DEFAULT 0
);

CREATE TABLE tcPhrase (
    PhraseID      INTEGER NOT NULL PRIMARY KEY,
    PhraseCode    VARCHAR(20),
    PhraseContent VARCHAR(255) NOT NULL,
    BizID         INTEGER,
    DisplayOrder  INTEGER
);

-- Administrative divisions: SeniorID 0 = city, else the CantonID of the city.
CREATE TABLE tcCanton (
    CantonID   INTEGER NOT NULL PRIMARY KEY,
    CantonName VARCHAR(50) NOT NULL,
    CantonCode VARCHAR(12),
    SeniorID   INTEGER NOT NULL DEFAULT 0
);

-- Numeric options; option 7 is the largest size of a document file in megabytes.
CREATE TABLE tcSysInfoOption (
    OptionID   INTEGER NOT NULL PRIMARY KEY,
    OptionName VARCHAR(100),
    IntOption  INTEGER
);

-- Local history of uploads; the only table the program writes here.
CREATE TABLE tcReportHistory (
    ReceiveID   VARCHAR(50) NOT NULL PRIMARY KEY,
    ReceiveFlag VARCHAR(2),
    UnitName    VARCHAR(200),
    ItemName    VARCHAR(200),
    UploadDate  VARCHAR(30),
    CheckResult MEMO,
    ReplyResult VARCHAR(50)
);
