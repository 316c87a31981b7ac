object lblTitle: TLabel
  Left = 12
  Top = 10
  Width = 656
  Height = 19
  Hint = 'InSheetEditForm'
  Alignment = taCenter
  AutoSize = False
  Caption = '权利人'
  Font.Charset = GB2312_CHARSET
  Font.Color = clNavy
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
end
object grdQLR: TDBGrid
  Left = 12
  Top = 40
  Width = 656
  Height = 150
  Hint = 'InSheetEditForm'
  TabOrder = 0
  TitleFont.Charset = GB2312_CHARSET
  TitleFont.Color = clWindowText
  TitleFont.Height = -12
  TitleFont.Name = '宋体'
  TitleFont.Style = []
  Tag = 1
  Columns = <
    item
      Expanded = False
      FieldName = 'QLRMC'
      Title.Caption = '权利人名称'
      Width = 220
    end
    item
      Expanded = False
      FieldName = 'ZJHM'
      Title.Caption = '证件号码'
      Width = 180
    end
    item
      Expanded = False
      FieldName = 'GYFS'
      Title.Caption = '共有方式'
      Width = 120
    end
    item
      Expanded = False
      FieldName = 'FE'
      Title.Caption = '份额(%)'
      Width = 90
    end>
end
object btnQlrFirst: TqxDBNavBtn
  Left = 12
  Top = 196
  Width = 60
  Height = 25
  Hint = 'InSheetEditForm'
  Caption = '首条'
  TabOrder = 1
  Tag = 1
  qxBtnStyle = qxbsFirst
end
object btnQlrPrior: TqxDBNavBtn
  Left = 78
  Top = 196
  Width = 60
  Height = 25
  Hint = 'InSheetEditForm'
  Caption = '上条'
  TabOrder = 2
  Tag = 1
  qxBtnStyle = qxbsPrior
end
object btnQlrNext: TqxDBNavBtn
  Left = 144
  Top = 196
  Width = 60
  Height = 25
  Hint = 'InSheetEditForm'
  Caption = '下条'
  TabOrder = 3
  Tag = 1
  qxBtnStyle = qxbsNext
end
object btnQlrLast: TqxDBNavBtn
  Left = 210
  Top = 196
  Width = 60
  Height = 25
  Hint = 'InSheetEditForm'
  Caption = '末条'
  TabOrder = 4
  Tag = 1
  qxBtnStyle = qxbsLast
end
object btnQlrAppend: TqxDBNavBtn
  Left = 276
  Top = 196
  Width = 60
  Height = 25
  Hint = 'InSheetEditForm'
  Caption = '增加'
  TabOrder = 5
  Tag = 1
  qxBtnStyle = qxbsAppend
end
object btnQlrDelete: TqxDBNavBtn
  Left = 342
  Top = 196
  Width = 60
  Height = 25
  Hint = 'InSheetEditForm'
  Caption = '删除'
  TabOrder = 6
  Tag = 1
  qxBtnStyle = qxbsDelete
end
object lblQLRMC: TLabel
  Left = 24
  Top = 240
  Width = 72
  Height = 12
  Hint = 'DesBox'
  Caption = '权利人名称：'
end
object edQLRMC: TDBEdit
  Left = 108
  Top = 236
  Width = 220
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'QLRMC'
  TabOrder = 7
  Tag = 20401
end
object lblZJHM: TLabel
  Left = 348
  Top = 240
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '证件号码：'
end
object edZJHM: TDBEdit
  Left = 420
  Top = 236
  Width = 236
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'ZJHM'
  TabOrder = 8
  Tag = 20402
end
object lblGYFS: TLabel
  Left = 24
  Top = 272
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '共有方式：'
end
object cbGYFS: TDBComboBox
  Left = 108
  Top = 268
  Width = 160
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'GYFS'
  TabOrder = 9
  Tag = 20403
end
object lblFE: TLabel
  Left = 348
  Top = 272
  Width = 54
  Height = 12
  Hint = 'DesBox'
  Caption = '份额(%)：'
end
object edFE: TDBEdit
  Left = 420
  Top = 268
  Width = 100
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'FE'
  TabOrder = 10
  Tag = 20404
end
object ctlQlr: TDBCtrlGrid
  Left = 12
  Top = 304
  Width = 656
  Height = 152
  Hint = 'InSheetEditForm'
  ColCount = 2
  RowCount = 2
  PanelHeight = 72
  PanelWidth = 310
  TabOrder = 11
  Tag = 1
end
object lblCtlQLRMC: TLabel
  Left = 8
  Top = 14
  Width = 72
  Height = 12
  Hint = 'ctlQlr'
  Caption = '权利人名称：'
end
object edCtlQLRMC: TDBEdit
  Left = 88
  Top = 10
  Width = 210
  Height = 21
  Hint = 'ctlQlr'
  DataField = 'QLRMC'
  TabOrder = 0
end
object lblCtlZJHM: TLabel
  Left = 8
  Top = 44
  Width = 60
  Height = 12
  Hint = 'ctlQlr'
  Caption = '证件号码：'
end
object edCtlZJHM: TDBEdit
  Left = 88
  Top = 40
  Width = 210
  Height = 21
  Hint = 'ctlQlr'
  DataField = 'ZJHM'
  TabOrder = 1
end
