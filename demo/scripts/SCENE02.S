; Orvo demo: the next morning — a choice (one branch hidden by a
; condition, a CANCEL branch taken by a right click), then a click map of
; the town; the ending follows the first choice
;; a chosen choice or spot blinks for 20 frames before the story goes on
!S22=1
@BG BG_ROOM,2
;; 家で休む is offered only in the other mood (the first script sets it)
@SPR #AS1,#BS1,2
【遥】
ねえ、湊。今度の日曜日、どこへ行こうか？
@SELECT
{
<海へ行こう
!#PLACE=1
【湊】
海へ行こう。約束したもんね。
<丘に登ろう
!#PLACE=2
【湊】
丘に登ろう。町がぜんぶ見えるよ。
<(#MOOD=2)家でのんびりしよう
!#PLACE=3
【湊】
たまには家でのんびりしよう。
<CANCEL
!#PLACE=1
【湊】
……遥が決めていいよ。
【遥】
じゃあ、海！
}
【遥】
待ち合わせはどこにする？
;; the town map: its two hot spots are the two branches
@CLICKMAP TOWN
{
<駅
!#MEET=1
<公園
!#MEET=2
}
@IF #PLACE=2 @JMP END_HILL
@JMP END_SEA
