#RULE_SPR
;; The two characters: A (遥) and B (湊), each in a summer (S) and a winter (W)
;; costume with three expressions: #AS1 is A in summer with face 1.
PREFIX:A:CH_A_
{
BODY:S:BODY_S
BODY:W:BODY_W
FACE:1:FACE_1,130,150
FACE:2:FACE_2,130,150
FACE:3:FACE_3,130,150
}
PREFIX:B:CH_B_
{
BODY:S:BODY_S
BODY:W:BODY_W
FACE:1:FACE_1,130,150
FACE:2:FACE_2,130,150
FACE:3:FACE_3,130,150
}
