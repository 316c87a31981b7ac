-- A configuration whose business table cannot be copied.
DROP VIEW vcReceiveGroupBiz;
DROP TABLE tcBiz;
