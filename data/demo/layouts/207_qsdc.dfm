object lblTitle: TLabel
  Left = 12
  Top = 10
  Width = 656
  Height = 19
  Hint = 'InSheetEditForm'
  Alignment = taCenter
  AutoSize = False
  Caption = '权属调查记事'
  Font.Charset = GB2312_CHARSET
  Font.Color = clNavy
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
end
object lblDCRQ: TLabel
  Left = 24
  Top = 48
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '调查日期：'
end
object edDCRQ: TDBEdit
  Left = 96
  Top = 44
  Width = 140
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'DCRQ'
  TabOrder = 0
  Tag = 20701
end
object lblDCY: TLabel
  Left = 300
  Top = 48
  Width = 48
  Height = 12
  Hint = 'DesBox'
  Caption = '调查员：'
end
object edDCY: TDBEdit
  Left = 360
  Top = 44
  Width = 160
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'DCY'
  TabOrder = 1
  Tag = 20702
end
object lblQSJS: TLabel
  Left = 24
  Top = 80
  Width = 84
  Height = 12
  Hint = 'DesBox'
  Caption = '权属调查记事：'
end
object mmQSJS: TDBMemo
  Left = 24
  Top = 96
  Width = 632
  Height = 200
  Hint = 'InSheetEditForm'
  DataField = 'QSJS'
  ScrollBars = ssVertical
  TabOrder = 2
  Tag = 20703
end
