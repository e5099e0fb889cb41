-- The game's trophies: KIV_TROPHIES is read at the start of a level. Each row names its
-- icon and sprites by Index (1 to 24, "trophy_<Index>_..."), its title and description by
-- text keys of the language file, and the condition that earns it with its values:
--   token_set       Value1 blocks cleared by one chain
--   token_level     Value1 blocks cleared by chains in one level
--   flower_game     Value1 plain flowers cleared by chains over the whole game
--   flower_set_row  Value1 chains in a row in one level, each clearing at least Value2 plain
--                   flowers (a chain without plain flowers neither counts nor breaks the row)
--   time_remaining  Value1 won timed levels, each with at least Value2 percent of its time
--                   left, with no timed level won with less between them (a lost level, or
--                   one without a clock, neither counts nor breaks the run)
-- A plain flower is a flower without a multiplier: the double and triple flowers and the
-- other blocks of a chain are not counted as flowers, so the texts say "plain flowers".
--   fashion         Value1 percent of the clothes owned
--   level_open      Value1 levels open
--   zen_full        the zen meter filled Value1 times
--   special_winadventure, special_winzen, special_alltrophies   the story's end, the free-play
--                   goal, and every other trophy won
-- Tiers of one condition follow each other in ascending order: a check earns the first one
-- not yet won, so they come one at a time.
KIV_TROPHIES =
{
   {
      Index = 1,
      Name = "TROPHY_1_NAME",
      Description_Text = "TROPHY_1_DESC",
      Condition_Text = "Clear 6 blocks with one chain.",
      Condition = "token_set",
      Value1 = 6,
      Value2 = 0,
   },
   {
      Index = 2,
      Name = "TROPHY_2_NAME",
      Description_Text = "TROPHY_2_DESC",
      Condition_Text = "Clear 9 blocks with one chain.",
      Condition = "token_set",
      Value1 = 9,
      Value2 = 0,
   },
   {
      Index = 3,
      Name = "TROPHY_3_NAME",
      Description_Text = "TROPHY_3_DESC",
      Condition_Text = "Clear 12 blocks with one chain.",
      Condition = "token_set",
      Value1 = 12,
      Value2 = 0,
   },
   {
      Index = 4,
      Name = "TROPHY_4_NAME",
      Description_Text = "TROPHY_4_DESC",
      Condition_Text = "Clear 100 blocks with chains in one level.",
      Condition = "token_level",
      Value1 = 100,
      Value2 = 0,
   },
   {
      Index = 5,
      Name = "TROPHY_5_NAME",
      Description_Text = "TROPHY_5_DESC",
      Condition_Text = "Clear 200 blocks with chains in one level.",
      Condition = "token_level",
      Value1 = 200,
      Value2 = 0,
   },
   {
      Index = 6,
      Name = "TROPHY_6_NAME",
      Description_Text = "TROPHY_6_DESC",
      Condition_Text = "Clear 50 plain flowers with chains in all.",
      Condition = "flower_game",
      Value1 = 50,
      Value2 = 0,
   },
   {
      Index = 7,
      Name = "TROPHY_7_NAME",
      Description_Text = "TROPHY_7_DESC",
      Condition_Text = "Clear 300 plain flowers with chains in all.",
      Condition = "flower_game",
      Value1 = 300,
      Value2 = 0,
   },
   {
      Index = 8,
      Name = "TROPHY_8_NAME",
      Description_Text = "TROPHY_8_DESC",
      Condition_Text = "Clear 800 plain flowers with chains in all.",
      Condition = "flower_game",
      Value1 = 800,
      Value2 = 0,
   },
   {
      Index = 9,
      Name = "TROPHY_9_NAME",
      Description_Text = "TROPHY_9_DESC",
      Condition_Text = "In one level, make 3 chains in a row that each clear 2 or more plain flowers (not double or triple).",
      Condition = "flower_set_row",
      Value1 = 3,
      Value2 = 2,
   },
   {
      Index = 10,
      Name = "TROPHY_10_NAME",
      Description_Text = "TROPHY_10_DESC",
      Condition_Text = "In one level, make 5 chains in a row that each clear 3 or more plain flowers (not double or triple).",
      Condition = "flower_set_row",
      Value1 = 5,
      Value2 = 3,
   },
   {
      Index = 11,
      Name = "TROPHY_11_NAME",
      Description_Text = "TROPHY_11_DESC",
      Condition_Text = "Win 3 timed levels with a quarter of the time or more left; a timed win with less resets the count.",
      Condition = "time_remaining",
      Value1 = 3,
      Value2 = 25,
   },
   {
      Index = 12,
      Name = "TROPHY_12_NAME",
      Description_Text = "TROPHY_12_DESC",
      Condition_Text = "Win 5 timed levels with half of the time or more left; a timed win with less resets the count.",
      Condition = "time_remaining",
      Value1 = 5,
      Value2 = 50,
   },
   {
      Index = 13,
      Name = "TROPHY_13_NAME",
      Description_Text = "TROPHY_13_DESC",
      Condition_Text = "Own a quarter of the clothes.",
      Condition = "fashion",
      Value1 = 25,
      Value2 = 0,
   },
   {
      Index = 14,
      Name = "TROPHY_14_NAME",
      Description_Text = "TROPHY_14_DESC",
      Condition_Text = "Own half of the clothes.",
      Condition = "fashion",
      Value1 = 50,
      Value2 = 0,
   },
   {
      Index = 15,
      Name = "TROPHY_15_NAME",
      Description_Text = "TROPHY_15_DESC",
      Condition_Text = "Own every piece of clothing.",
      Condition = "fashion",
      Value1 = 100,
      Value2 = 0,
   },
   {
      Index = 16,
      Name = "TROPHY_16_NAME",
      Description_Text = "TROPHY_16_DESC",
      Condition_Text = "Open 4 levels.",
      Condition = "level_open",
      Value1 = 4,
      Value2 = 0,
   },
   {
      Index = 17,
      Name = "TROPHY_17_NAME",
      Description_Text = "TROPHY_17_DESC",
      Condition_Text = "Open 10 levels.",
      Condition = "level_open",
      Value1 = 10,
      Value2 = 0,
   },
   {
      Index = 18,
      Name = "TROPHY_18_NAME",
      Description_Text = "TROPHY_18_DESC",
      Condition_Text = "Open 15 levels.",
      Condition = "level_open",
      Value1 = 15,
      Value2 = 0,
   },
   {
      Index = 19,
      Name = "TROPHY_19_NAME",
      Description_Text = "TROPHY_19_DESC",
      Condition_Text = "Fill a spell with zen.",
      Condition = "zen_full",
      Value1 = 1,
      Value2 = 0,
   },
   {
      Index = 20,
      Name = "TROPHY_20_NAME",
      Description_Text = "TROPHY_20_DESC",
      Condition_Text = "Fill spells with zen 5 times.",
      Condition = "zen_full",
      Value1 = 5,
      Value2 = 0,
   },
   {
      Index = 21,
      Name = "TROPHY_21_NAME",
      Description_Text = "TROPHY_21_DESC",
      Condition_Text = "Fill spells with zen 15 times.",
      Condition = "zen_full",
      Value1 = 15,
      Value2 = 0,
   },
   {
      Index = 22,
      Name = "TROPHY_22_NAME",
      Description_Text = "TROPHY_22_DESC",
      Condition_Text = "Finish the story.",
      Condition = "special_winadventure",
      Value1 = 0,
      Value2 = 0,
   },
   {
      Index = 23,
      Name = "TROPHY_23_NAME",
      Description_Text = "TROPHY_23_DESC",
      Condition_Text = "Meet the goal of free play.",
      Condition = "special_winzen",
      Value1 = 0,
      Value2 = 0,
   },
   {
      Index = 24,
      Name = "TROPHY_24_NAME",
      Description_Text = "TROPHY_24_DESC",
      Condition_Text = "Win every other trophy.",
      Condition = "special_alltrophies",
      Value1 = 0,
      Value2 = 0,
   },
}
