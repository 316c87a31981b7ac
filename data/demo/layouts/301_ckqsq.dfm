object lblTitle: TLabel
  Left = 12
  Top = 10
  Width = 656
  Height = 19
  Hint = 'InSheetEditForm'
  Alignment = taCenter
  AutoSize = False
  Caption = '采矿权申请登记书'
  Font.Charset = GB2312_CHARSET
  Font.Color = clNavy
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
end
object gbMine: TGroupBox
  Left = 12
  Top = 40
  Width = 656
  Height = 114
  Hint = 'InSheetEditForm'
  Caption = '矿山基本信息'
  TabOrder = 0
end
object lblKSMC: TLabel
  Left = 56
  Top = 26
  Width = 60
  Height = 12
  Hint = 'gbMine'
  Alignment = taRightJustify
  Caption = '矿山名称：'
end
object edKSMC: TDBEdit
  Left = 120
  Top = 22
  Width = 520
  Height = 21
  Hint = 'gbMine'
  DataField = 'KSMC'
  MaxLength = 100
  TabOrder = 0
  Tag = 30101
end
object lblCKQR: TLabel
  Left = 56
  Top = 54
  Width = 60
  Height = 12
  Hint = 'gbMine'
  Alignment = taRightJustify
  Caption = '采矿权人：'
end
object edCKQR: TDBEdit
  Left = 120
  Top = 50
  Width = 520
  Height = 21
  Hint = 'gbMine'
  DataField = 'CKQR'
  MaxLength = 100
  TabOrder = 1
  Tag = 30102
end
object lblKZ: TLabel
  Left = 56
  Top = 82
  Width = 60
  Height = 12
  Hint = 'gbMine'
  Alignment = taRightJustify
  Caption = '开采矿种：'
end
object cbKZ: TDBComboBox
  Left = 120
  Top = 78
  Width = 180
  Height = 20
  Hint = 'gbMine'
  Style = csDropDown
  DataField = 'KZ'
  ItemHeight = 12
  Items.Strings = (
    '建筑用石料'
    '石灰岩'
    '萤石'
    '叶蜡石')
  TabOrder = 2
  Tag = 30103
end
object lblKCFS: TLabel
  Left = 396
  Top = 82
  Width = 60
  Height = 12
  Hint = 'gbMine'
  Alignment = taRightJustify
  Caption = '开采方式：'
end
object cbKCFS: TDBComboBox
  Left = 460
  Top = 78
  Width = 180
  Height = 20
  Hint = 'gbMine'
  Style = csDropDownList
  DataField = 'KCFS'
  ItemHeight = 12
  Items.Strings = (
    '露天开采'
    '地下开采')
  TabOrder = 3
  Tag = 30104
end
object gbScale: TGroupBox
  Left = 12
  Top = 164
  Width = 656
  Height = 58
  Hint = 'DesBox'
  Caption = '生产规模与矿区'
  TabOrder = 1
end
object lblSCGM: TLabel
  Left = 10
  Top = 26
  Width = 114
  Height = 12
  Hint = 'gbScale'
  Alignment = taRightJustify
  Caption = '生产规模(万吨/年)：'
end
object edSCGM: TDBEdit
  Left = 128
  Top = 22
  Width = 172
  Height = 21
  Hint = 'gbScale'
  DataField = 'SCGM'
  TabOrder = 0
  Tag = 30105
end
object lblKQMJ: TLabel
  Left = 336
  Top = 26
  Width = 120
  Height = 12
  Hint = 'gbScale'
  Alignment = taRightJustify
  Caption = '矿区面积(平方公里)：'
end
object edKQMJ: TDBEdit
  Left = 460
  Top = 22
  Width = 180
  Height = 21
  Hint = 'gbScale'
  DataField = 'KQMJ'
  TabOrder = 1
  Tag = 30106
end
