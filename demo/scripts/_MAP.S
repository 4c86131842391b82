#RULE_MAP_OLD
; the demo's click maps: a map begins with ":NAME"
:TOWN
TYPE,0
GRA:MAP_TOWN,MAP_TOWN_LIT,2
; the station, then the park: left, top, right, bottom
*,140,180,560,520
*,720,180,1140,520
