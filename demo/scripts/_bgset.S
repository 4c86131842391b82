#RULE_BG
;; The room with its lamp, as one background.
#ROOM_LAMP
BG_ROOM
BGP_LAMP,980,300
