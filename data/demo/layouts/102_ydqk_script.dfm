object DCScripter1: TDCScripter
  Script.Strings = (
    'procedure grdParcelsExit(Sender: TObject);'
    'begin'
    'end;')
end
