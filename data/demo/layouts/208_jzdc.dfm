object lblTitle: TLabel
  Left = 12
  Top = 10
  Width = 656
  Height = 19
  Hint = 'InSheetEditForm'
  Alignment = taCenter
  AutoSize = False
  Caption = '界址调查'
  Font.Charset = GB2312_CHARSET
  Font.Color = clNavy
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
end
object lblJZXLX: TLabel
  Left = 24
  Top = 48
  Width = 72
  Height = 12
  Hint = 'DesBox'
  Caption = '界址线类型：'
end
object cbJZXLX: TDBComboBox
  Left = 108
  Top = 44
  Width = 160
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'JZXLX'
  TabOrder = 0
  Tag = 20801
end
object lblJZDS: TLabel
  Left = 300
  Top = 48
  Width = 60
  Height = 12
  Hint = 'DesBox'
  Caption = '界址点数：'
end
object edJZDS: TDBEdit
  Left = 372
  Top = 44
  Width = 80
  Height = 21
  Hint = 'InSheetEditForm'
  DataField = 'JZDS'
  TabOrder = 1
  Tag = 20802
end
object gbJZD: TGroupBox
  Left = 12
  Top = 76
  Width = 656
  Height = 300
  Hint = 'InSheetEditForm'
  Caption = '界址点'
  TabOrder = 2
end
object btnJzdAppend: TqxDBNavBtn
  Left = 10
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbJZD'
  Caption = '增加'
  TabOrder = 0
  Tag = 20803
  qxBtnStyle = qxbsAppend
end
object btnJzdDelete: TqxDBNavBtn
  Left = 76
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbJZD'
  Caption = '删除'
  TabOrder = 1
  Tag = 20803
  qxBtnStyle = qxbsDelete
end
object btnJzdClear: TqxDBNavBtn
  Left = 142
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbJZD'
  Caption = '清空'
  ConfirmDelete = False
  TabOrder = 2
  Tag = 20803
  qxBtnStyle = qxbsClear
end
object btnJzdQuery: TqxDBNavBtn
  Left = 208
  Top = 20
  Width = 60
  Height = 25
  Hint = 'gbJZD'
  Caption = '查找'
  TabOrder = 3
  Tag = 20803
  qxBtnStyle = qxbsQuery
end
object btnJzdImp: TqxDBTextBtn
  Left = 300
  Top = 20
  Width = 72
  Height = 25
  Hint = 'gbJZD'
  Caption = '导入'
  TabOrder = 4
  Tag = 20803
  qxBtnStyle = qxbsImpdata
end
object btnJzdExp: TqxDBTextBtn
  Left = 378
  Top = 20
  Width = 72
  Height = 25
  Hint = 'gbJZD'
  Caption = '导出'
  TabOrder = 5
  Tag = 20803
  qxBtnStyle = qxbsExpData
end
object btnJzdCols: TqxDBTextBtn
  Left = 456
  Top = 20
  Width = 96
  Height = 25
  Hint = 'gbJZD'
  Caption = '显示字段'
  ProcName = 'setdisplayfield'
  TabOrder = 6
  Tag = 20803
  qxBtnStyle = qxbsCustomEx
end
object btnJzdPreview: TqxButton
  Left = 560
  Top = 20
  Width = 86
  Height = 25
  Hint = 'gbJZD'
  Caption = '宗地图预览'
  TabOrder = 8
  ClickStyle = qxPreviewLand
end
object grdJZD: TDBGrid
  Left = 10
  Top = 52
  Width = 636
  Height = 236
  Hint = 'gbJZD'
  TabOrder = 7
  TitleFont.Charset = GB2312_CHARSET
  TitleFont.Color = clWindowText
  TitleFont.Height = -12
  TitleFont.Name = '宋体'
  TitleFont.Style = []
  Tag = 20803
  Columns = <
    item
      Expanded = False
      FieldName = 'JZDH'
      Title.Caption = '界址点号'
      Width = 120
    end
    item
      Expanded = False
      FieldName = 'XZB'
      Title.Caption = 'X坐标'
      Width = 140
    end
    item
      Expanded = False
      FieldName = 'YZB'
      Title.Caption = 'Y坐标'
      Width = 140
    end
    item
      Expanded = False
      FieldName = 'JBLX'
      ReadOnly = True
      Title.Caption = '界标类型'
      Width = 100
    end
    item
      Expanded = False
      FieldName = 'BZ'
      ReadOnly = True
      Title.Caption = '备注'
      Width = 120
    end>
end
