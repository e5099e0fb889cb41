-- The fashion popup and the fashion studio's scripts, run by console.lua at start-up.
--
-- After a won level and its summary, the end-of-level popup runs CheckShowPopup(true): the
-- popup "buy_popup" offers three pieces that the player does not own yet. A buy button
-- buys its offer once per opening (GetFashionPopup():OnBuyItem), for "fashion_cost"
-- coins; the heroine wears it at once, and the studio "fashion_studio" opens, where the
-- player sees it on her and may dress her otherwise.

-- Pieces per slot that the clothes table holds (scripts/items.lua).
FASHION_PIECES = 6
FASHION_SLOTS = { "head", "upper", "lower" }
-- What each box of the popup offers: { slot, piece }.
FashionOffers = {}

local function HasPiece(vars, slot, piece)
   if slot == "head" then
      return vars:HasHeadPiece(piece)
   elseif slot == "upper" then
      return vars:HasUpperPiece(piece)
   end
   return vars:HasLowerPiece(piece)
end

local function AddPiece(vars, slot, piece)
   if slot == "head" then
      vars:AddHeadPiece(piece)
   elseif slot == "upper" then
      vars:AddUpperPiece(piece)
   else
      vars:AddLowerPiece(piece)
   end
end

local function WearPiece(vars, slot, piece)
   if slot == "head" then
      vars:SetCurrentHead(piece)
   elseif slot == "upper" then
      vars:SetCurrentUpper(piece)
   else
      vars:SetCurrentLower(piece)
   end
end

-- Offers up to three pieces not owned yet, each from another slot while every slot has
-- one, and opens the popup with the popup transition. With nothing left to offer the
-- popup stays closed.
function CheckShowPopup(show)
   if not show or GetFashionPopup == nil then
      return
   end
   local vars = GetVars()
   local candidates = {}
   for _, slot in ipairs(FASHION_SLOTS) do
      for piece = 1, FASHION_PIECES do
         if not HasPiece(vars, slot, piece) then
            table.insert(candidates, { slot, piece })
         end
      end
   end
   -- A random order, then the first offer of each slot before any second one.
   for i = #candidates, 2, -1 do
      local j = math.random(i)
      candidates[i], candidates[j] = candidates[j], candidates[i]
   end
   local chosen, taken = {}, {}
   for pass = 1, 2 do
      for _, candidate in ipairs(candidates) do
         if #chosen < 3 and not taken[candidate] and (pass == 2 or not taken[candidate[1]]) then
            table.insert(chosen, candidate)
            taken[candidate] = true
            taken[candidate[1]] = true
         end
      end
   end
   local popup = GetFashionPopup()
   popup:Enable(true)
   FashionOffers = {}
   for box = 1, 3 do
      local offer = chosen[box]
      if offer ~= nil then
         FashionOffers[box] = offer
         popup:SetItem(box, offer[1], offer[2])
      else
         popup:SetItem(box, "", 0)
      end
   end
   if #chosen == 0 then
      popup:Enable(false)
      return
   end
   ShowFashionPrice(vars, #chosen)
   GetUITransition():PopupWidget("buy_popup", "buy_bg", "")
end

local function PopupWidget(name)
   return PanelWidget("buy_popup", name)
end

-- A text key's text followed by a number: "Price: 25".
local function SetLabelledNumber(name, key, value)
   local widget = PopupWidget(name)
   if widget ~= nil then
      widget:SetText(key)
      widget:AppendText(" " .. tostring(value))
   end
end

-- The popup opens on a clean page: no name or description of an earlier offer, the price
-- of a piece and the player's coins, and buy buttons only under the offers, taking clicks
-- only while the coins reach the price.
function ShowFashionPrice(vars, offers)
   local cost = vars:GetConstant("fashion_cost")
   local coins = vars:GetCoins()
   local name = PopupWidget("item_name")
   if name ~= nil then
      name:SetText("")
   end
   local description = PopupWidget("item_desc")
   if description ~= nil then
      description:SetText("SELECT_FASHION")
   end
   SetLabelledNumber("buy_price", "FASHION_PRICE", cost)
   SetLabelledNumber("buy_coins", "FASHION_COINS", coins)
   local affordable = coins >= cost
   for box = 1, 3 do
      local button = PopupWidget("buy" .. box)
      if button ~= nil then
         button:SetIsVisible(box <= offers)
         SetButtonActive(button, affordable, 0.6, 0.6, 0.6, 0.6)
      end
   end
end

-- The buy button of box `box`: the offer becomes the player's, for "fashion_cost" coins,
-- she wears it at once, and the studio opens showing it on her.
function BuyFashionItem(box)
   local offer = FashionOffers[box]
   local vars = GetVars()
   local cost = vars:GetConstant("fashion_cost")
   if offer == nil or vars:GetCoins() < cost then
      return
   end
   if not GetFashionPopup():OnBuyItem(box) then
      return
   end
   vars:AddCoins(-cost)
   AddPiece(vars, offer[1], offer[2])
   WearPiece(vars, offer[1], offer[2])
   CloseFashionPopup()
   OpenStudio()
end

function CloseFashionPopup()
   GetFashionPopup():Enable(false)
   local panel = GetUIMan():GetPanel("buy_popup")
   if panel ~= nil then
      panel:SetIsVisible(false)
   end
end

-- The studio: shown above every panel and dressed from the profile.
function OpenStudio()
   local studio = GetStudio()
   studio:SetIsVisible(true)
   studio:RefreshParts()
end

function CloseStudio()
   GetStudio():SetIsVisible(false)
end

-- The clothes table and the figure, read here too: the studio shows the bonuses of the
-- pieces worn, which the scripts look up by sprite name.
-- A file that does not run leaves the bonuses at nothing.
pcall(dofile, "scripts/items.lua")
pcall(dofile, "hana/hana_setup.lua")
local itemsBySprite = {}
for _, item in ipairs(Clothes or {}) do
   if item.SpriteName ~= nil and itemsBySprite[string.lower(item.SpriteName)] == nil then
      itemsBySprite[string.lower(item.SpriteName)] = item
   end
end
local partPieces = {}
for _, part in ipairs(Character or {}) do
   if part.Name ~= nil and partPieces[part.Name] == nil then
      partPieces[part.Name] = part.Parts or {}
   end
end
local SLOT_PARTS = { head = "hair", upper = "dress", lower = "skirt" }

-- The boxes of the studio's bonus row: "studio_bonus1" to "studio_bonus6", each with its
-- icon "studio_bonus<n>_icon". Three pieces give at most six bonuses.
STUDIO_BONUS_BOXES = 6
-- The outfit's bonuses, one for each bonus name, in the order the pieces worn give them
-- (head, upper, lower; a piece's first bonus, then its second): { name, percent }, the
-- percents of the pieces that give the same bonus added, as the board adds them.
FashionBonuses = {}

local function WornPiece(vars, slot)
   if slot == "head" then
      return vars:GetCurrentHead()
   elseif slot == "upper" then
      return vars:GetCurrentUpper()
   end
   return vars:GetCurrentLower()
end

-- The bonuses of the pieces she wears; a slot that a worn piece hides wears nothing.
local function CollectFashionBonuses()
   local vars = GetVars()
   local bonuses, byName = {}, {}
   for _, slot in ipairs(FASHION_SLOTS) do
      if GetHana():IsAvailable(slot) then
         local pieces = partPieces[SLOT_PARTS[slot]] or {}
         local sprite = pieces[WornPiece(vars, slot)]
         local item = sprite and itemsBySprite[string.lower(sprite)]
         if item ~= nil then
            for _, stat in ipairs({ { item.Stat1, item.Prob1 }, { item.Stat2, item.Prob2 } }) do
               if type(stat[1]) == "string" and stat[1] ~= "" then
                  local name = string.lower(stat[1])
                  local bonus = byName[name]
                  if bonus == nil then
                     bonus = { name, 0 }
                     byName[name] = bonus
                     table.insert(bonuses, bonus)
                  end
                  bonus[2] = bonus[2] + (tonumber(stat[2]) or 0)
               end
            end
         end
      end
   end
   return bonuses
end

-- The studio runs this after every refresh. Each bonus of the outfit takes the next box of
-- the bonus row, which shows the bonus's icon and its percent and tells what the bonus is
-- in its tooltip, with the fashion popup's icon and text for that bonus; the boxes left
-- over hide.
function RefreshFashionZenPowers()
   FashionBonuses = CollectFashionBonuses()
   local panel = GetUIMan():GetPanel("fashion_studio")
   if panel == nil then
      return
   end
   local studio = GetStudio()
   for n = 1, STUDIO_BONUS_BOXES do
      local name = "studio_bonus" .. n
      local box = panel:GetWidgetByName(name)
      local bonus = FashionBonuses[n]
      if box ~= nil then
         box:SetIsVisible(bonus ~= nil)
         if bonus ~= nil then
            -- The icon and the tip the fashion popup shows for that bonus.
            local image, tip = FashionBonusIcon(bonus[1]), FashionBonusTip(bonus[1])
            local icon = panel:GetWidgetByName(name .. "_icon")
            if icon ~= nil then
               icon:SetOffImage(image)
            end
            box:SetText(string.format("+%g%%", bonus[2]))
            studio:SetTooltip(name, tip)
         else
            box:SetText("")
            studio:SetTooltip(name, "")
         end
      end
   end
end
