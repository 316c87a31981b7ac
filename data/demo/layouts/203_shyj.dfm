object lblTitle: TLabel
  Left = 12
  Top = 10
  Width = 656
  Height = 19
  Hint = 'InSheetEditForm'
  Alignment = taCenter
  AutoSize = False
  Caption = '审核意见'
  Font.Charset = GB2312_CHARSET
  Font.Color = clNavy
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
end
object lblSHR: TLabel
  Left = 24
  Top = 48
  Width = 48
  Height = 12
  Hint = 'DesBox'
  Caption = '审核人：'
end
object edSHR: TDBEdit
  Left = 96
  Top = 44
  Width = 160
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'SHR'
  TabOrder = 0
  Tag = 20302
end
object lblSHRQ: TLabel
  Left = 300
  Top = 48
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '审核日期：'
end
object edSHRQ: TDBEdit
  Left = 372
  Top = 44
  Width = 140
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'SHRQ'
  TabOrder = 1
  Tag = 20303
end
object lblSHYJ: TLabel
  Left = 24
  Top = 80
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '审核意见：'
end
object mmSHYJ: TDBMemo
  Left = 96
  Top = 76
  Width = 560
  Height = 80
  Hint = 'InSheetEditForm'
  DataField = 'SHYJ'
  ScrollBars = ssVertical
  TabOrder = 2
  Tag = 20301
end
object lblYJMB: TLabel
  Left = 24
  Top = 172
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '意见模板：'
end
object edYJMB: TDBEdit
  Left = 96
  Top = 168
  Width = 440
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'YJMB'
  TabOrder = 3
  Tag = 20307
end
object btnYJMB: TqxDBTextBtn
  Left = 544
  Top = 166
  Width = 112
  Height = 25
  Hint = 'InSheetEditForm'
  Caption = '多项意见'
  DataField = 'YJMB'
  TabOrder = 4
  Tag = 20307
  qxBtnStyle = qxbsMultiAdvice
end
object gbBZCL: TGroupBox
  Left = 12
  Top = 204
  Width = 656
  Height = 260
  Hint = 'InSheetEditForm'
  Caption = '补正材料'
  TabOrder = 5
end
object btnFirst: TqxDBNavBtn
  Left = 10
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbBZCL'
  Caption = '首条'
  TabOrder = 0
  Tag = 20304
  qxBtnStyle = qxbsFirst
end
object btnPrior: TqxDBNavBtn
  Left = 76
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbBZCL'
  Caption = '上条'
  TabOrder = 1
  Tag = 20304
  qxBtnStyle = qxbsPrior
end
object btnNext: TqxDBNavBtn
  Left = 142
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbBZCL'
  Caption = '下条'
  TabOrder = 2
  Tag = 20304
  qxBtnStyle = qxbsNext
end
object btnLast: TqxDBNavBtn
  Left = 208
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbBZCL'
  Caption = '末条'
  TabOrder = 3
  Tag = 20304
  qxBtnStyle = qxbsLast
end
object btnAppend: TqxDBNavBtn
  Left = 274
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbBZCL'
  Caption = '增加'
  TabOrder = 4
  Tag = 20304
  qxBtnStyle = qxbsAppend
end
object btnDelete: TqxDBNavBtn
  Left = 340
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbBZCL'
  Caption = '删除'
  TabOrder = 5
  Tag = 20304
  qxBtnStyle = qxbsDelete
end
object btnEdit: TqxDBNavBtn
  Left = 406
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbBZCL'
  Caption = '编辑'
  TabOrder = 6
  Tag = 20304
  qxBtnStyle = qxbsEdit
end
object btnClear: TqxDBNavBtn
  Left = 472
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbBZCL'
  Caption = '清空'
  TabOrder = 7
  Tag = 20304
  qxBtnStyle = qxbsClear
end
object btnQuery: TqxDBNavBtn
  Left = 538
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbBZCL'
  Caption = '查找'
  TabOrder = 8
  Tag = 20304
  qxBtnStyle = qxbsQuery
end
object grdBZCL: TDBGrid
  Left = 10
  Top = 52
  Width = 636
  Height = 196
  Hint = 'gbBZCL'
  TabOrder = 9
  TitleFont.Charset = GB2312_CHARSET
  TitleFont.Color = clWindowText
  TitleFont.Height = -12
  TitleFont.Name = '宋体'
  TitleFont.Style = []
  Tag = 20304
  Columns = <
    item
      Expanded = False
      FieldName = 'CLMC'
      Title.Caption = '材料名称'
      Width = 420
    end
    item
      Expanded = False
      FieldName = 'FS'
      Title.Caption = '份数'
      Width = 120
    end>
end
