-- A damaged configuration: a template table whose rows cannot be chosen by RecID.
DROP TABLE toRecAct;
CREATE TABLE toRecAct (ActID integer);
