object DCScripter1: TDCScripter
end
