; Orvo demo: the story — dialogue in the message window, ruby, colour and
; size tags, a click inside a message, full-screen narration, and the
; scenes with their backgrounds, sets, costumes, every transition family,
; and sound
;; normal play (S1 = 1): the quick buttons and the keys of play work
!S1=1
;; saving allowed: the game has begun, so the window menu's items are enabled
@SAVECTRL 0
;; the day's music, a wind rising on loop channel 0
@MUSIC 1
@LPSEFI WIND,1500,0
@BG BG_SKY,2
@SPR #AS1,1
@CV HA0001
【遥】
おはよう、湊。今日は[~てんき]天気がいいね。
@SPR #AS2,#BS1,2
@CV MI0001
【湊】
うん。こんな日は、海まで[~さんぽ]散歩に行きたくなるな。
@UNTIL CV
@SE STEPS
【遥】
じゃあ決まり！　[C FC8]お弁当[C FFF]はわたしが作るね。
【湊】
……本当に？　前みたいに[F 2]大[F 0]失敗しないでよ。
【遥】
ちょっと待って。[=]……あれは一度だけだもん。
;; blinds and circles; the night has its own music and the wind dies down
@LPSEFO 1200,0
@MUSIC 2
@BG BG_NIGHT,11
@BG BG_SKY,12
@BG BG_NIGHT,17
@BG BG_SKY,18
;; wipes through generated patterns and through a loaded rule
@BG BG_NIGHT,15
@BG BG_SKY,20
@MASK RULE_DIAG
@BG #ROOM_LAMP,6
;; the winter costumes: key A and key B take their second variant
!S700=2
!S701=2
@SPR #AS3,#BS1,#AS2,9
@SE CHIME
@CV HA0002
【遥】
ただいま……ちょっと寒いね。[W 500]外はもう[~ゆき]雪みたい。
@OBJ_SET 0,OBJ_STAR,600,60,2
@OVR OVR_FRAME,1
@SHAKE 1,8,600
@BGZOOM 1500,1000,640,360
@UNTIL BGZ
@BGZOOM 1000,500,640,360
@UNTIL BGZ
;; a timed cross-fade of 300 ms, and a rule fade of 800 ms
@CLRS 0
@BG BG_NIGHT,0
@UPDATE 300
@BG BG_SKY,0
@MFADE 800,RULE_DIAG
@CV MI0002
【湊】
また明日ね。
@UNTIL CV
;; full-screen narration over the night: window type 1, three lines a page
@WIN_CLOSE 600
@OBJ_DEL 255
@OVR OFF,0
@BG BG_NIGHT,2
@OVR OVR_DARK,1
@TW_MODE 1
その夜、ふたりは小さな[~やくそく]約束を交わした。\
夏が終わる前に、もう一度あの海へ行こう、と。\
窓の外で、星がひとつ[C 8CF]青く[C FFF]流れていった。
@WIN_CLOSE 600
@TW_MODE 0
@OVR OFF,0
;; back to the day: its music fades out first
@MUSIC -60
@SLEEP 800
@JMP SCENE02
