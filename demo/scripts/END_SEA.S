; Orvo demo: the ending by the sea
@CLRS 0
@BG BG_SKY,2
@SPR #AS2,2
@IF #MEET=1
{
【遥】
日曜日の朝、駅で待ってるね。
}
@ELSE
{
【遥】
日曜日の朝、公園で待ってるね。
}
【湊】
うん。……海、楽しみだな。
;; the end: the last page stays until the window is closed
夏の約束 ―― おしまい\
:the_end
=
@GO the_end
