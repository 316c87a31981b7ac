object ScrollBox1: TScrollBox
  Left = 0
  Top = 0
  Width = 680
  Height = 520
  BorderStyle = bsNone
  TabOrder = 0
  object lblTitle: TLabel
    Left = 12
    Top = 10
    Width = 656
    Height = 19
    Alignment = taCenter
    AutoSize = False
    Caption = '宗地情况'
    Font.Charset = GB2312_CHARSET
    Font.Color = clNavy
    Font.Height = -19
    Font.Name = '黑体'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object pnlParcel: TPanel
    Left = 12
    Top = 40
    Width = 656
    Height = 132
    BevelInner = bvLowered
    TabOrder = 0
    object lblZDH: TLabel
      Left = 68
      Top = 16
      Width = 48
      Height = 12
      Alignment = taRightJustify
      Caption = '宗地号：'
    end
    object edZDH: TDBEdit
      Left = 120
      Top = 12
      Width = 180
      Height = 21
      DataField = 'ZDH'
      MaxLength = 30
      TabOrder = 0
      Tag = 20201
    end
    object lblZDMJ: TLabel
      Left = 328
      Top = 16
      Width = 108
      Height = 12
      Alignment = taRightJustify
      Caption = '宗地面积(平方米)：'
    end
    object edZDMJ: TDBEdit
      Left = 440
      Top = 12
      Width = 180
      Height = 21
      DataField = 'ZDMJ'
      TabOrder = 1
      Tag = 20203
    end
    object lblZL: TLabel
      Left = 80
      Top = 44
      Width = 36
      Height = 12
      Alignment = taRightJustify
      Caption = '坐落：'
    end
    object edZL: TDBEdit
      Left = 120
      Top = 40
      Width = 500
      Height = 21
      DataField = 'ZL'
      MaxLength = 200
      TabOrder = 2
      Tag = 20202
    end
    object lblTDYT: TLabel
      Left = 56
      Top = 72
      Width = 60
      Height = 12
      Alignment = taRightJustify
      Caption = '土地用途：'
    end
    object cbTDYT: TDBComboBox
      Left = 120
      Top = 68
      Width = 180
      Height = 20
      Style = csDropDownList
      DataField = 'TDYT'
      ItemHeight = 12
      Items.Strings = (
        '城镇住宅用地'
        '商务金融用地'
        '工业用地'
        '农村宅基地')
      TabOrder = 3
      Tag = 20204
    end
    object lblQLXZ: TLabel
      Left = 376
      Top = 72
      Width = 60
      Height = 12
      Alignment = taRightJustify
      Caption = '权利性质：'
    end
    object cbQLXZ: TDBComboBox
      Left = 440
      Top = 68
      Width = 180
      Height = 20
      Style = csDropDownList
      DataField = 'QLXZ'
      ItemHeight = 12
      Items.Strings = (
        '出让'
        '划拨'
        '集体')
      TabOrder = 4
      Tag = 20205
    end
    object lblSYQX: TLabel
      Left = 32
      Top = 100
      Width = 84
      Height = 12
      Alignment = taRightJustify
      Caption = '使用期限(年)：'
    end
    object edSYQX: TDBEdit
      Left = 120
      Top = 96
      Width = 180
      Height = 21
      DataField = 'SYQX'
      TabOrder = 5
      Tag = 20206
    end
    object lblTDYTDL: TLabel
      Left = 376
      Top = 100
      Width = 60
      Height = 12
      Alignment = taRightJustify
      Caption = '用途大类：'
    end
    object edTDYTDL: TDBEdit
      Left = 440
      Top = 96
      Width = 120
      Height = 21
      DataField = 'TDYTDL'
      TabOrder = 6
      Tag = 20207
    end
    object btnTdyt: TqxButton
      Left = 566
      Top = 95
      Width = 54
      Height = 23
      Caption = '选择'
      TabOrder = 7
      ClickStyle = qxBsCustomClick
      CantonInfo.CantonList = 'TDYTDL;TDYT'
      CantonInfo.TypeName = 'LinkageEditBtn'
      CantonInfo.Param = 'srctab=tlTdytClass'
    end
  end
  object gbBoundary: TGroupBox
    Left = 12
    Top = 180
    Width = 656
    Height = 332
    Caption = '界址点坐标'
    TabOrder = 1
    object lblZBXT: TLabel
      Left = 12
      Top = 26
      Width = 60
      Height = 12
      Caption = '坐标系统：'
    end
    object cbZBXT: TDBComboBox
      Left = 76
      Top = 22
      Width = 132
      Height = 20
      DataField = 'ZBXT'
      ItemHeight = 12
      Items.Strings = (
        '1954北京坐标系'
        '1980西安坐标系'
        '1987地方坐标系')
      TabOrder = 0
      Tag = 20208
    end
    object lblKZDX: TLabel
      Left = 214
      Top = 26
      Width = 62
      Height = 12
      AutoSize = False
      Caption = '控制点X：'
    end
    object edKZDX: TDBEdit
      Left = 280
      Top = 22
      Width = 100
      Height = 21
      DataField = 'KZDX'
      TabOrder = 1
      Tag = 20209
    end
    object lblKZDY: TLabel
      Left = 384
      Top = 26
      Width = 62
      Height = 12
      AutoSize = False
      Caption = '控制点Y：'
    end
    object edKZDY: TDBEdit
      Left = 450
      Top = 22
      Width = 100
      Height = 21
      DataField = 'KZDY'
      TabOrder = 2
      Tag = 20210
    end
    object grdJZD: TDBGrid
      Left = 12
      Top = 52
      Width = 250
      Height = 238
      TabOrder = 3
      TitleFont.Charset = GB2312_CHARSET
      TitleFont.Color = clWindowText
      TitleFont.Height = -12
      TitleFont.Name = '宋体'
      TitleFont.Style = []
      Tag = 20211
      Columns = <
        item
          Expanded = False
          FieldName = 'JZDH'
          Title.Caption = '点号'
          Width = 40
        end
        item
          Expanded = False
          FieldName = 'XZB'
          Title.Caption = 'X坐标'
          Width = 76
        end
        item
          Expanded = False
          FieldName = 'YZB'
          Title.Caption = 'Y坐标'
          Width = 80
        end
        item
          Expanded = False
          FieldName = 'DLX'
          Title.Caption = '圈结束'
          Width = 38
        end>
    end
    object btnJzdAppend: TqxDBNavBtn
      Left = 12
      Top = 298
      Width = 50
      Height = 25
      Caption = '增加'
      TabOrder = 4
      Tag = 20211
      qxBtnStyle = qxbsAppend
    end
    object btnJzdDelete: TqxDBNavBtn
      Left = 64
      Top = 298
      Width = 50
      Height = 25
      Caption = '删除'
      TabOrder = 5
      Tag = 20211
      qxBtnStyle = qxbsDelete
    end
    object btnCheckCoord: TqxButton
      Left = 118
      Top = 298
      Width = 66
      Height = 25
      Caption = '坐标检查'
      TabOrder = 6
      ClickStyle = qxCheckCoord
    end
    object btnPreviewLand: TqxButton
      Left = 188
      Top = 298
      Width = 76
      Height = 25
      Caption = '生成宗地图'
      TabOrder = 7
      ClickStyle = qxPreviewLand
    end
    object gisParcel: TQXGISControl
      Left = 270
      Top = 52
      Width = 374
      Height = 271
      TabOrder = 8
    end
  end
end
