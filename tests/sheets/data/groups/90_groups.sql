-- Laid over the demo configuration for the group tests: the buildings (group 22) have
-- no display field, so their records are known from the record table alone.
DELETE FROM TcGroupDisplayField WHERE GroupID = 22;
