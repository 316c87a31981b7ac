object ScrollBox1: TScrollBox
  Left = 0
  Top = 0
  Width = 680
  Height = 660
  BorderStyle = bsNone
  TabOrder = 0
  object lblTitle: TLabel
    Left = 12
    Top = 10
    Width = 656
    Height = 19
    Alignment = taCenter
    AutoSize = False
    Caption = '用地面积汇总'
    Font.Charset = GB2312_CHARSET
    Font.Color = clNavy
    Font.Height = -19
    Font.Name = '黑体'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object gbProject: TGroupBox
    Left = 12
    Top = 40
    Width = 656
    Height = 84
    Caption = '项目'
    TabOrder = 0
    object lblXMMCView: TLabel
      Left = 16
      Top = 26
      Width = 60
      Height = 12
      Alignment = taRightJustify
      Caption = '项目名称：'
    end
    object edXMMCView: TDBEdit
      Left = 80
      Top = 22
      Width = 240
      Height = 21
      DataField = 'XMMCView'
      TabOrder = 0
      Tag = 10401
    end
    object lblYDDW: TLabel
      Left = 340
      Top = 26
      Width = 60
      Height = 12
      Alignment = taRightJustify
      Caption = '用地单位：'
    end
    object edYDDW: TDBEdit
      Left = 404
      Top = 22
      Width = 236
      Height = 21
      DataField = 'YDDW'
      TabOrder = 1
      Tag = 10402
    end
    object lblTBRQ: TLabel
      Left = 16
      Top = 54
      Width = 60
      Height = 12
      Alignment = taRightJustify
      Caption = '填表日期：'
    end
    object edTBRQ: TDBEdit
      Left = 80
      Top = 50
      Width = 140
      Height = 21
      DataField = 'TBRQ'
      TabOrder = 2
      Tag = 10403
    end
    object lblWH: TLabel
      Left = 340
      Top = 54
      Width = 36
      Height = 12
      Alignment = taRightJustify
      Caption = '文号：'
    end
    object edWHNF: TDBEdit
      Left = 380
      Top = 50
      Width = 48
      Height = 21
      DataField = 'WHNF'
      TabOrder = 3
      Tag = 10418
    end
    object edWHXH: TDBEdit
      Left = 432
      Top = 50
      Width = 40
      Height = 21
      DataField = 'WHXH'
      TabOrder = 4
      Tag = 10419
    end
    object edPWWH: TDBEdit
      Left = 476
      Top = 50
      Width = 164
      Height = 21
      DataField = 'PWWH'
      TabOrder = 5
      Tag = 10417
    end
  end
  object gbClass: TGroupBox
    Left = 12
    Top = 134
    Width = 656
    Height = 200
    Caption = '地类明细'
    TabOrder = 1
    object navClass: TDBNavigator
      Left = 10
      Top = 20
      Width = 240
      Height = 25
      VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel]
      Flat = True
      ShowHint = True
      TabOrder = 0
      Tag = 10404
    end
    object grdClass: TDBGrid
      Left = 10
      Top = 50
      Width = 636
      Height = 140
      TabOrder = 1
      TitleFont.Charset = GB2312_CHARSET
      TitleFont.Color = clWindowText
      TitleFont.Height = -12
      TitleFont.Name = '宋体'
      TitleFont.Style = []
      Tag = 10404
      Columns = <
        item
          Expanded = False
          FieldName = 'DLBM'
          Title.Caption = '地类编码'
          Width = 80
        end
        item
          Expanded = False
          FieldName = 'DLMC'
          Title.Caption = '地类名称'
          Width = 200
        end
        item
          Expanded = False
          FieldName = 'MJ'
          Title.Caption = '面积(公顷)'
          Width = 120
        end
        item
          Expanded = False
          FieldName = 'MJMU'
          Title.Caption = '面积(亩)'
          Width = 120
        end>
    end
  end
  object gbTotal: TGroupBox
    Left = 12
    Top = 344
    Width = 656
    Height = 110
    Caption = '汇总'
    TabOrder = 2
    object lblZMJ: TLabel
      Left = 16
      Top = 26
      Width = 84
      Height = 12
      Alignment = taRightJustify
      Caption = '总面积(公顷)：'
    end
    object edZMJ: TDBEdit
      Left = 104
      Top = 22
      Width = 100
      Height = 21
      DataField = 'ZMJ'
      TabOrder = 0
      Tag = 10410
    end
    object lblPJMJ: TLabel
      Left = 220
      Top = 26
      Width = 96
      Height = 12
      Alignment = taRightJustify
      Caption = '平均面积(公顷)：'
    end
    object edPJMJ: TDBEdit
      Left = 320
      Top = 22
      Width = 100
      Height = 21
      DataField = 'PJMJ'
      TabOrder = 1
      Tag = 10411
    end
    object lblDLTS: TLabel
      Left = 436
      Top = 26
      Width = 60
      Height = 12
      Alignment = taRightJustify
      Caption = '地类条数：'
    end
    object edDLTS: TDBEdit
      Left = 500
      Top = 22
      Width = 140
      Height = 21
      DataField = 'DLTS'
      TabOrder = 2
      Tag = 10414
    end
    object lblZDMJ: TLabel
      Left = 4
      Top = 54
      Width = 96
      Height = 12
      Alignment = taRightJustify
      Caption = '最大面积(公顷)：'
    end
    object edZDMJ: TDBEdit
      Left = 104
      Top = 50
      Width = 100
      Height = 21
      DataField = 'ZDMJ'
      TabOrder = 3
      Tag = 10412
    end
    object lblZXMJ: TLabel
      Left = 220
      Top = 54
      Width = 96
      Height = 12
      Alignment = taRightJustify
      Caption = '最小面积(公顷)：'
    end
    object edZXMJ: TDBEdit
      Left = 320
      Top = 50
      Width = 100
      Height = 21
      DataField = 'ZXMJ'
      TabOrder = 4
      Tag = 10413
    end
    object lblBCZE: TLabel
      Left = 424
      Top = 54
      Width = 72
      Height = 12
      Alignment = taRightJustify
      Caption = '补偿(万元)：'
    end
    object edBCZE: TDBEdit
      Left = 500
      Top = 50
      Width = 140
      Height = 21
      DataField = 'BCZE'
      TabOrder = 5
      Tag = 10416
    end
    object lblDLLB: TLabel
      Left = 28
      Top = 82
      Width = 72
      Height = 12
      Alignment = taRightJustify
      Caption = '地类列表：'
    end
    object edDLLB: TDBEdit
      Left = 104
      Top = 78
      Width = 536
      Height = 21
      DataField = 'DLLB'
      TabOrder = 6
      Tag = 10415
    end
  end
  object gbOwner: TGroupBox
    Left = 12
    Top = 464
    Width = 320
    Height = 190
    Caption = '权属单位'
    TabOrder = 3
    object navOwner: TDBNavigator
      Left = 10
      Top = 20
      Width = 240
      Height = 25
      VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel]
      Flat = True
      ShowHint = True
      TabOrder = 0
      Tag = 10420
    end
    object grdOwner: TDBGrid
      Left = 10
      Top = 50
      Width = 300
      Height = 130
      TabOrder = 1
      TitleFont.Charset = GB2312_CHARSET
      TitleFont.Color = clWindowText
      TitleFont.Height = -12
      TitleFont.Name = '宋体'
      TitleFont.Style = []
      Tag = 10420
      Columns = <
        item
          Expanded = False
          FieldName = 'QSDWMC'
          Title.Caption = '权属单位名称'
          Width = 170
        end
        item
          Expanded = False
          FieldName = 'QSXZ'
          Title.Caption = '权属性质'
          Width = 90
        end>
    end
  end
  object gbParcels: TGroupBox
    Left = 348
    Top = 464
    Width = 320
    Height = 190
    Caption = '报批地块（用地情况）'
    TabOrder = 4
    object grdParcels: TDBGrid
      Left = 10
      Top = 20
      Width = 300
      Height = 160
      ReadOnly = True
      TabOrder = 0
      TitleFont.Charset = GB2312_CHARSET
      TitleFont.Color = clWindowText
      TitleFont.Height = -12
      TitleFont.Name = '宋体'
      TitleFont.Style = []
      Tag = 10423
      Columns = <
        item
          Expanded = False
          FieldName = 'LLDKBH'
          Title.Caption = '地块编号'
          Width = 120
        end
        item
          Expanded = False
          FieldName = 'LLDKMJ'
          Title.Caption = '地块面积(公顷)'
          Width = 140
        end>
    end
  end
end
