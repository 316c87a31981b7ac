-- A sheet of business 3 whose template table is missing.
DROP TABLE tbCkqSq;
